# What `cmake --install` puts in place and what CPack packs: a .deb and an
# RPM on Linux, each with a package of the program's debugging information
# beside it, and for Windows a ZIP of the program and one of its debug
# file; included by the top-level CMakeLists.txt after the program's target.

include(GNUInstallDirs)

# localip_release_program(NAME): the program as released, release/NAME, its
# debugging information split off into release/NAME.debug, which the
# program names in its debug link; sets released to its path. MSVC's
# programs keep their debugging information in a PDB of the linker's, and
# there is no objcopy: the program as linked is the one released.
function(localip_release_program name)
  if(MSVC)
    set(released $<TARGET_FILE:localip> PARENT_SCOPE)
    return()
  endif()
  set(released ${CMAKE_CURRENT_BINARY_DIR}/release/${name})
  add_custom_command(OUTPUT ${released} ${released}.debug
                     COMMAND ${CMAKE_COMMAND} -E make_directory release
                     COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:localip>
                             ${released}.debug
                     COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${released}.debug
                             $<TARGET_FILE:localip> ${released}
                     DEPENDS localip VERBATIM)
  set(released ${released} PARENT_SCOPE)
  set(LOCALIP_DEBUG_FILE ${released}.debug PARENT_SCOPE)
endfunction()
# The debug file split off as the release's is, which the end-to-end tests
# look the reports' places up in; none where no debug file is made.
set(LOCALIP_DEBUG_FILE "")

set(maintainer "${LOCALIP_AUTHORS} <localip@example.org>")
if(WIN32)
  # For Windows users: their own README, the licence and the changes as
  # text files with Windows' line ends, beside the program. CHANGES.txt is
  # the changelog as plain text, without what concerns Linux alone.
  configure_file(docs/windows-readme.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  add_custom_command(OUTPUT CHANGES.txt
                     COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
                             -DOUTPUT=CHANGES.txt -DFORMAT=text -DPACKAGE=localip
                             -P ${PROJECT_SOURCE_DIR}/cmake/changelog.cmake
                     DEPENDS CHANGELOG.md cmake/changelog.cmake VERBATIM)
  # The program as released, with localip.exe.debug, which addr2line
  # finds beside it or takes with -e.
  localip_release_program(localip.exe)
  add_custom_target(release_files ALL DEPENDS CHANGES.txt ${released})
  install(PROGRAMS ${released} DESTINATION . COMPONENT program)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
                ${CMAKE_CURRENT_BINARY_DIR}/CHANGES.txt DESTINATION . COMPONENT program)
  # Two ZIPs: localip-VERSION-win32.zip, the program, and
  # localip-VERSION-win32-debug.zip, its debug file localip.exe.debug, in
  # which a report's address is looked up; MSVC's build packs the program
  # alone.
  set(CPACK_COMPONENTS_ALL program)
  if(NOT MSVC)
    install(FILES ${released}.debug DESTINATION . COMPONENT debug EXCLUDE_FROM_ALL)
    list(APPEND CPACK_COMPONENTS_ALL debug)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "localip-${PROJECT_VERSION}-win32")
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_ARCHIVE_PROGRAM_FILE_NAME "localip-${PROJECT_VERSION}-win32")
  set(CPACK_ARCHIVE_DEBUG_FILE_NAME "localip-${PROJECT_VERSION}-win32-debug")
elseif(LOCALIP_C_LIBRARY STREQUAL "musl")
  # The static program, for any Linux system of its processor: a tarball,
  # named for its target as command-line tools name theirs, of the program
  # stripped, its man page, README and licence; and beside it one of its
  # debug file, localip.debug, which the program names in its debug link,
  # in the same folder.
  localip_release_program(localip)
  add_custom_target(release_files ALL DEPENDS ${released})
  install(PROGRAMS ${released} DESTINATION . COMPONENT program)
  install(FILES docs/localip.1 README.md LICENSE DESTINATION . COMPONENT program)
  install(FILES ${released}.debug DESTINATION . COMPONENT debug EXCLUDE_FROM_ALL)
  set(archive "localip-${PROJECT_VERSION}-${LOCALIP_MUSL_TARGET}")
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME ${archive})
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENTS_ALL program debug)
  set(CPACK_ARCHIVE_PROGRAM_FILE_NAME ${archive})
  set(CPACK_ARCHIVE_DEBUG_FILE_NAME "${archive}-debug")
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
  install(FILES README.md CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The licence where Fedora's %license and Arch Linux put it; empty for
  # none, where the package has a copyright file of its own (Debian's).
  set(LOCALIP_INSTALL_LICENSEDIR ${CMAKE_INSTALL_DATAROOTDIR}/licenses/localip CACHE STRING
      "Where the licence is installed (empty: not installed)")
  if(LOCALIP_INSTALL_LICENSEDIR)
    install(FILES LICENSE DESTINATION ${LOCALIP_INSTALL_LICENSEDIR} COMPONENT licence)
  endif()
  # Debian's own forms of the copyright and the changelog: only the .deb
  # takes them (cmake/cpack-generators.cmake), never `cmake --install`.
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz ${CMAKE_CURRENT_BINARY_DIR}/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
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
# What differs between the generators: the .deb's own documents.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-generators.cmake)
# The program is packed with its debugging information, which each
# generator splits off into a package of its own and strips from the
# program: the .deb's into localip-dbgsym_VERSION_ARCH.ddeb, the RPM's into
# localip-debuginfo-VERSION-1.ARCH.rpm, each found by the program's build
# ID under /usr/lib/debug/.build-id/.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/ddeb-md5sums.cmake)
# The target's own binutils split the .deb's program, a cross build's too.
set(CPACK_OBJCOPY_EXECUTABLE ${CMAKE_OBJCOPY})
set(CPACK_READELF_EXECUTABLE ${CMAKE_READELF})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The RPM (cpack -G RPM): named as rpm names it, with the summary
# capitalised as RPM's are, and owning only its own files and folder, not
# the system's standard folders that it puts them in; from a build recipe of
# our own (cmake/localip.spec.in), for its debuginfo package and for no
# Group tag, which CPack's own always has; not relocatable.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_USER_BINARY_SPECFILE ${PROJECT_SOURCE_DIR}/cmake/localip.spec.in)
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_USER_FILELIST "%license /usr/${LOCALIP_INSTALL_LICENSEDIR}/LICENSE")
set(CPACK_RPM_PACKAGE_SUMMARY "${LOCALIP_SUMMARY}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_CURRENT_BINARY_DIR}/rpm-changelog)
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/${CMAKE_INSTALL_MANDIR}
    /usr/${CMAKE_INSTALL_MANDIR}/man1 /usr/${CMAKE_INSTALL_DATAROOTDIR}/licenses)
# Reproducible: the build time and every file's time are
# SOURCE_DATE_EPOCH (when it is set), and the build host is a fixed name,
# not this machine's.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define _buildhost localip.build
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1")
# A cross build's packages are for its target, not for the build machine
# that CPack would name: Debian's architecture for the compiler's target,
# and RPM's name for it, the processor's but for 32-bit Arm with hardware
# floating point. (dpkg-shlibdeps reads the target's C library, the
# multiarch package libc6:ARCH, by the program's own architecture.)
if(CMAKE_CROSSCOMPILING AND NOT WIN32 AND NOT LOCALIP_C_LIBRARY STREQUAL "musl")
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
