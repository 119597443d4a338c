/* Stand-in of the toolchain for 32-bit Windows with clang-cl against
   Wine's libraries (clang-cl-wine-i686.cmake): the stack probe, which
   MSVC's static C library has and Wine's import libraries lack (Wine's
   own is exported by ntdll.dll alone, which the program does not import).
   The compiler calls it at the start of a routine whose frame is larger
   than a page, with the frame's size in EAX: it touches each page of the
   frame from the top down, so that Windows commits the stack a page at a
   time through its guard page, and returns with the stack pointer lowered
   by that size, as if the routine had done it. */
__declspec(naked) void _chkstk(void)
{
    __asm {
        push ecx                  /* kept: the caller's own */
        lea ecx, [esp + 8]        /* the stack pointer before the call */
    next_page:
        cmp eax, 0x1000
        jb last_page
        sub ecx, 0x1000
        test dword ptr [ecx], eax /* a read of the page, nothing written */
        sub eax, 0x1000
        jmp next_page
    last_page:
        sub ecx, eax
        test dword ptr [ecx], eax
        mov eax, esp              /* the saved ECX, then the return address */
        mov esp, ecx              /* the frame taken */
        mov ecx, dword ptr [eax]
        push dword ptr [eax + 4]
        ret
    }
}
