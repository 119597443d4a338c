"""What localip.exe says of itself to Windows: the oldest Windows it loads
on, its protections, the DLLs and functions it needs, its version resource
and its application manifest, read from the file as Windows reads it."""

import os
import re
import unittest

import pefile

from localip_run import PROGRAM, WINDOWS, main

VERSION = os.environ.get("LOCALIP_VERSION", "")
RT_VERSION = pefile.RESOURCE_TYPE["RT_VERSION"]
RT_MANIFEST = pefile.RESOURCE_TYPE["RT_MANIFEST"]
PE32 = 0x10B
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}

# Functions of the system's DLLs that Windows XP SP3 lacks, by the version
# that brought them: a program that imports one fails to load there.
AFTER_XP = {
    "Windows Vista": """
        AcquireSRWLockExclusive AcquireSRWLockShared CancelIoEx CompareStringEx
        CreateEventExA CreateEventExW CreateMutexExA CreateMutexExW
        CreateSemaphoreExA CreateSemaphoreExW CreateSymbolicLinkA CreateSymbolicLinkW
        CreateWaitableTimerExW FlsAlloc FlsFree FlsGetValue FlsSetValue
        GetErrorMode GetFileInformationByHandleEx GetFinalPathNameByHandleA
        GetFinalPathNameByHandleW GetLocaleInfoEx GetQueuedCompletionStatusEx
        GetThreadId GetTickCount64 GetUserDefaultLocaleName InitOnceBeginInitialize
        InitOnceComplete InitOnceExecuteOnce InitializeConditionVariable
        InitializeCriticalSectionEx InitializeProcThreadAttributeList InitializeSRWLock
        LCMapStringEx QueryFullProcessImageNameA QueryFullProcessImageNameW
        ReleaseSRWLockExclusive ReleaseSRWLockShared SetFileInformationByHandle
        SleepConditionVariableCS SleepConditionVariableSRW UpdateProcThreadAttribute
        WakeAllConditionVariable WakeConditionVariable
        """,
    "Windows 7": """
        CreateRemoteThreadEx GetCurrentProcessorNumberEx GetLogicalProcessorInformationEx
        SetThreadGroupAffinity TryAcquireSRWLockExclusive TryAcquireSRWLockShared
        """,
    "Windows 8": """
        AddDllDirectory CreateFile2 GetCurrentThreadStackLimits
        GetSystemTimePreciseAsFileTime RemoveDllDirectory SetDefaultDllDirectories
        WaitOnAddress WakeByAddressAll WakeByAddressSingle
        """,
}


# The functions that the program imports, by DLL, each one checked to be
# in that DLL of Windows XP SP3: a new import fails the test until it has
# been checked and added here.
IN_XP_SP3 = {
    "KERNEL32.DLL": """
        DeleteCriticalSection EnterCriticalSection FreeLibrary GetFileType GetLastError
        GetModuleFileNameA GetModuleHandleA GetProcAddress GetStartupInfoA GetStdHandle
        InitializeCriticalSection LeaveCriticalSection LoadLibraryA ReadFile
        SetFilePointerEx SetUnhandledExceptionFilter Sleep TlsGetValue VirtualProtect
        VirtualQuery WriteFile
        """,
    "MSVCRT.DLL": """
        __getmainargs __initenv __p__acmdln __p__commode __p__fmode __set_app_type
        __setusermatherr _amsg_exit _cexit _exit _initterm _iob _onexit abort calloc exit
        fprintf free fwrite malloc memcpy signal strlen strncmp vfprintf
        """,
    "WSOCK32.DLL": "WSACleanup WSAStartup gethostbyname gethostname inet_ntoa",
}


def not_in_xp_sp3(imports):
    """What of imports ({DLL name: names, a name None for an import by
    ordinal}) is not known to be in Windows XP SP3, as "DLL!name"."""
    missing = []
    for dll, names in imports.items():
        known = set(IN_XP_SP3.get(dll.upper(), "").split())
        missing += ["%s!%s" % (dll, name or "(by ordinal)") for name in sorted(names, key=str)
                    if name not in known]
    return missing


def resources(image):
    """{(type, name): bytes} for every resource with a numeric type."""
    found = {}
    for kind in image.DIRECTORY_ENTRY_RESOURCE.entries:
        for name in kind.directory.entries:
            for language in name.directory.entries:
                data = language.data.struct
                found[(kind.id, name.id)] = image.get_data(data.OffsetToData, data.Size)
    return found


def version_strings(image):
    """The values of the version resource's string tables."""
    strings = {}
    for info in image.FileInfo[0]:
        for table in getattr(info, "StringTable", []):
            strings.update((key.decode(), value.decode())
                           for key, value in table.entries.items())
    return strings


@unittest.skipUnless(WINDOWS, "not a Windows program")
class WindowsProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.image = pefile.PE(PROGRAM)
        cls.resources = resources(cls.image)

    def test_header_names_windows_xp_and_keeps_the_protections(self):
        header = self.image.OPTIONAL_HEADER
        self.assertEqual(header.Magic, PE32)
        self.assertEqual((header.MajorOperatingSystemVersion,
                          header.MinorOperatingSystemVersion), (5, 1))
        self.assertEqual((header.MajorSubsystemVersion, header.MinorSubsystemVersion), (5, 1))
        self.assertEqual(header.Subsystem, pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"])
        protections = header.DllCharacteristics
        self.assertTrue(protections & pefile.DLL_CHARACTERISTICS[
            "IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE"])
        self.assertTrue(protections & pefile.DLL_CHARACTERISTICS[
            "IMAGE_DLLCHARACTERISTICS_NX_COMPAT"])

    def test_needs_no_dll_but_the_systems_own(self):
        names = [entry.dll.decode("ascii") for entry in self.image.DIRECTORY_ENTRY_IMPORT]
        self.assertEqual(sorted(name.upper() for name in names),
                         ["KERNEL32.DLL", "MSVCRT.DLL", "WSOCK32.DLL"])

    def test_imports_nothing_that_came_after_windows_xp(self):
        imported = {entry.name.decode("ascii")
                    for dll in self.image.DIRECTORY_ENTRY_IMPORT for entry in dll.imports}
        for version, names in AFTER_XP.items():
            with self.subTest(version):
                self.assertEqual(imported & set(names.split()), set())

    def test_imports_only_what_windows_xp_sp3_has(self):
        imports = {dll.dll.decode("ascii"): {entry.name and entry.name.decode("ascii")
                                             for entry in dll.imports}
                   for dll in self.image.DIRECTORY_ENTRY_IMPORT}
        self.assertEqual(not_in_xp_sp3(imports), [])

    def test_the_xp_check_refuses_a_function_that_xp_lacks(self):
        # XP's msvcrt.dll has no strcpy_s; Vista's brought it.
        self.assertEqual(not_in_xp_sp3({"msvcrt.dll": {"strlen", "strcpy_s"}}),
                         ["msvcrt.dll!strcpy_s"])

    def test_version_resource(self):
        self.assertIn((RT_VERSION, 1), self.resources)
        fixed = self.image.VS_FIXEDFILEINFO[0]
        self.assertEqual(fixed.Signature, 0xFEEF04BD)
        numbers = [int(part) for part in VERSION.split(".")] + [0]
        packed = (numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3])
        self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS), packed)
        self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS), packed)
        strings = version_strings(self.image)
        expected = {
            "FileVersion": VERSION,
            "ProductVersion": VERSION,
            "ProductName": "localip",
            "OriginalFilename": "localip.exe",
            "LegalCopyright": "Copyright (c) 2026 The localip developers",
        }
        for key, value in expected.items():
            self.assertEqual(strings.get(key), value, key)
        self.assertTrue(strings.get("FileDescription"))

    def test_manifest(self):
        manifest = self.resources[(RT_MANIFEST, 1)].decode("utf-8")
        self.assertRegex(manifest, r'requestedExecutionLevel\s+level="asInvoker"')
        found = set(re.findall(r'supportedOS\s+Id="([^"]+)"', manifest))
        self.assertEqual(found, set(SUPPORTED_OS))
        # The program writes its bytes unconverted: no code page is set.
        self.assertNotIn("activeCodePage", manifest)


if __name__ == "__main__":
    main()
