# The Windows program's version resource and application manifest, from
# the templates beside this file, and the oldest Windows it loads on in its
# header: 5.1, Windows XP, which has every function that it imports
# (Service Pack 3 is the one still met).
enable_language(RC)
# windres hands the resource's path and include folders to the
# preprocessor through the shell, escaping only spaces and parentheses;
# with a temporary file it starts the preprocessor itself, which takes a
# quoted path as it is. The resource includes no header of the project's.
if(MINGW)
  set(CMAKE_RC_COMPILE_OBJECT
      "<CMAKE_RC_COMPILER> --use-temp-file -O coff <DEFINES> <FLAGS> <SOURCE> <OBJECT>")
  # The include folders' response files would hold a folder's '$' as
  # make reads it, '$$', which the compiler takes as it is: they go on
  # the command line instead.
  set(CMAKE_CXX_USE_RESPONSE_FILE_FOR_INCLUDES OFF)
endif()
set(LOCALIP_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/localip.exe.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/localip.exe.manifest.in ${LOCALIP_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/localip.rc.in localip.rc @ONLY)
target_sources(localip PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/localip.rc)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/localip.rc APPEND PROPERTY
             OBJECT_DEPENDS ${LOCALIP_MANIFEST})
# MSVC's linker (link, or lld-link) would write a manifest of its own and
# embed it over the resource's: it writes none.
if(MSVC)
  target_link_options(localip PRIVATE /SUBSYSTEM:CONSOLE,5.01 /OSVERSION:5.1 /MANIFEST:NO)
else()
  target_link_options(localip PRIVATE -Wl,--major-subsystem-version,5
                      -Wl,--minor-subsystem-version,1 -Wl,--major-os-version,5
                      -Wl,--minor-os-version,1)
endif()
