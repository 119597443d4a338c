# What `cmake --install` puts in place and what CPack packs: a .deb and an
# RPM on Linux, a ZIP for Windows; included by the top-level CMakeLists.txt
# after the program's target.

include(GNUInstallDirs)
set(maintainer "${LOCALIP_AUTHORS} <localip@example.org>")
if(WIN32)
  # For Windows users: their own README, the licence and the changes as
  # text files with Windows' line ends, beside the program.
  configure_file(docs/windows-readme.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(CHANGELOG.md CHANGES.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS localip RUNTIME DESTINATION .)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
                ${CMAKE_CURRENT_BINARY_DIR}/CHANGES.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "localip-${PROJECT_VERSION}-win32")
else()
  install(TARGETS localip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The man page, and the copyright and changelogs in Debian's and RPM's
  # forms, made from docs/, LICENSE and CHANGELOG.md.
  add_custom_command(OUTPUT localip.1.gz
                     COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/docs/localip.1 > localip.1.gz
                     DEPENDS docs/localip.1 VERBATIM)
  set(changelog ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DPACKAGE=localip
      -DMAINTAINER=${maintainer})
  set(changelog_script -P ${PROJECT_SOURCE_DIR}/cmake/changelog.cmake)
  add_custom_command(OUTPUT changelog.gz
                     COMMAND ${changelog} -DFORMAT=debian -DOUTPUT=changelog ${changelog_script}
                     COMMAND gzip -9nf changelog
                     DEPENDS CHANGELOG.md cmake/changelog.cmake VERBATIM)
  add_custom_command(OUTPUT rpm-changelog
                     COMMAND ${changelog} -DFORMAT=rpm -DOUTPUT=rpm-changelog ${changelog_script}
                     DEPENDS CHANGELOG.md cmake/changelog.cmake VERBATIM)
  add_custom_command(OUTPUT copyright
                     COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/LICENSE
                             -DOUTPUT=copyright -DPACKAGE=localip
                             -P ${PROJECT_SOURCE_DIR}/cmake/debian-copyright.cmake
                     DEPENDS LICENSE cmake/debian-copyright.cmake VERBATIM)
  add_custom_target(package_docs ALL DEPENDS localip.1.gz changelog.gz rpm-changelog copyright)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/localip.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz ${CMAKE_CURRENT_BINARY_DIR}/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_PACKAGE_NAME localip)
set(CPACK_PACKAGE_CONTACT "${maintainer}")
set(CPACK_PACKAGE_VENDOR "${LOCALIP_AUTHORS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shows how this computer finds its own IPv4 address")
# Lines of at most 80 characters, as Debian's package descriptions have.
set(CPACK_PACKAGE_DESCRIPTION "localip walks through the classic sockets calls that lead from
nothing to this computer's IPv4 address (start-up, host name, host lookup,
address to text), printing each call and the value it obtained, then waits
for Enter.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The RPM (cpack -G RPM): named as rpm names it, with the summary
# capitalised as RPM's are, and owning only its own files and folder, not
# the system's standard folders that it puts them in.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_SUMMARY "${LOCALIP_SUMMARY}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP Applications/Internet)
set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_CURRENT_BINARY_DIR}/rpm-changelog)
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/${CMAKE_INSTALL_MANDIR}
    /usr/${CMAKE_INSTALL_MANDIR}/man1)
# Its packager (a macro: CPack has no variable for it). Reproducible: the
# build time and every file's time are SOURCE_DATE_EPOCH (when it is set),
# and the build host is a fixed name, not this machine's.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${maintainer}
%define _buildhost localip.build
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1")
# A cross build's packages are for its target, not for the build machine
# that CPack would name: Debian's architecture for the compiler's target,
# and RPM's name for it, the processor's but for 32-bit Arm with hardware
# floating point. (dpkg-shlibdeps reads the target's C library, the
# multiarch package libc6:ARCH, by the program's own architecture.)
if(CMAKE_CROSSCOMPILING AND NOT WIN32)
  find_program(LOCALIP_DPKG_ARCHITECTURE dpkg-architecture)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE target
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(LOCALIP_DPKG_ARCHITECTURE AND target)
    execute_process(COMMAND ${LOCALIP_DPKG_ARCHITECTURE} -t ${target} -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${LOCALIP_DPKG_ARCHITECTURE} -t ${target} -qDEB_HOST_GNU_CPU
                    OUTPUT_VARIABLE CPACK_RPM_PACKAGE_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE STREQUAL "armhf")
      set(CPACK_RPM_PACKAGE_ARCHITECTURE armv7hl)
    endif()
  endif()
  if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE OR NOT CPACK_RPM_PACKAGE_ARCHITECTURE)
    message(WARNING "No package architecture for the target ${target}: dpkg-architecture "
                    "(Debian: dpkg-dev) does not know it, or is not installed; the packages "
                    "would be named for this machine")
  endif()
  # rpmbuild strips the program's comments and notes with the target's
  # binutils, as it does a native program's with the build machine's.
  if(CMAKE_STRIP AND CMAKE_OBJDUMP)
    string(APPEND CPACK_RPM_SPEC_MORE_DEFINE "
%define __strip ${CMAKE_STRIP}
%define __objdump ${CMAKE_OBJDUMP}")
  endif()
endif()
include(CPack)
