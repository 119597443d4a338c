# The Windows program's version resource and application manifest, from
# the templates beside this file, and the oldest Windows it loads on in its
# header: 5.1, Windows XP, which has every function that it imports
# (Service Pack 3 is the one still met).
enable_language(RC)
set(LOCALIP_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/localip.exe.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/localip.exe.manifest.in ${LOCALIP_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/localip.rc.in localip.rc @ONLY)
target_sources(localip PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/localip.rc)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/localip.rc APPEND PROPERTY
             OBJECT_DEPENDS ${LOCALIP_MANIFEST})
target_link_options(localip PRIVATE -Wl,--major-subsystem-version,5
                    -Wl,--minor-subsystem-version,1 -Wl,--major-os-version,5
                    -Wl,--minor-os-version,1)
