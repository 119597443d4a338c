# Run by CPack after it made the packages (CPACK_POST_BUILD_SCRIPTS): puts
# the .deb and its debug-symbols package (.ddeb) in the form that
# debhelper gives its own. Each package is unpacked and:
# - the .deb's program loses its .comment section (the compiler's version
#   strings), as dh_strip removes it;
# - the .ddeb's debug file gets its debugging sections compressed and mode
#   644, and the .ddeb's documents' folder is a link to the program
#   package's (which holds the copyright and changelog that it is under);
# - every file's mode is the package's own, whatever the umask;
# - md5sums is made anew, with each file's path in the package: CPack 3.25
#   lists the debug file by its path in CPack's own staging folder, which
#   dpkg cannot check and lintian warns of (file-missing-in-md5sums);
# then packed again, every time SOURCE_DATE_EPOCH's when set.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.d?deb$")
    continue()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND chmod -R u=rwX,go=rX "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  if(package MATCHES "\\.ddeb$")
    file(GLOB_RECURSE debug_files "${tree}/usr/lib/debug/*.debug")
    foreach(debug_file IN LISTS debug_files)
      execute_process(COMMAND ${CPACK_OBJCOPY_EXECUTABLE} --compress-debug-sections
                              "${debug_file}" COMMAND_ERROR_IS_FATAL ANY)
      file(CHMOD "${debug_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endforeach()
    file(MAKE_DIRECTORY "${tree}/usr/share/doc")
    file(CREATE_LINK ${CPACK_PACKAGE_NAME} "${tree}/usr/share/doc/${CPACK_PACKAGE_NAME}-dbgsym"
         SYMBOLIC)
  else()
    file(GLOB programs "${tree}/usr/bin/*")
    foreach(program IN LISTS programs)
      execute_process(COMMAND ${CPACK_OBJCOPY_EXECUTABLE} --remove-section=.comment "${program}"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
  execute_process(COMMAND chmod -R u=rwX,go=rX "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/*")
  set(sums "")
  foreach(file IN LISTS files)
    if(file MATCHES "^DEBIAN/" OR IS_SYMLINK "${tree}/${file}")
      continue()
    endif()
    file(MD5 "${tree}/${file}" sum)
    string(APPEND sums "${sum}  ${file}\n")
  endforeach()
  file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")
  file(CHMOD "${tree}/DEBIAN/md5sums" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND find "${tree}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -z9 --build "${tree}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
