# Run by CPack after it made the packages (CPACK_POST_BUILD_SCRIPTS): puts
# right the md5sums of each debug-symbols package (.ddeb). CPack 3.25 lists
# the debug file there by its path in CPack's own staging folder, not by
# its path in the package, so dpkg cannot check it, lintian warns
# (file-missing-in-md5sums), and the .ddeb would hold the build folder's
# path. The package is unpacked, its md5sums given the paths in the
# package, its documents' folder made a link to the program package's (as
# Debian's own -dbgsym packages have it, which holds the copyright and
# changelog that it is under), and packed again, every time
# SOURCE_DATE_EPOCH's when set.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.ddeb$")
    continue()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(READ "${tree}/DEBIAN/md5sums" sums)
  string(REGEX REPLACE "  /[^\n]*-dbgsym/" "  " sums "${sums}")
  file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")
  file(MAKE_DIRECTORY "${tree}/usr/share/doc")
  file(CREATE_LINK ${CPACK_PACKAGE_NAME} "${tree}/usr/share/doc/${CPACK_PACKAGE_NAME}-dbgsym"
       SYMBOLIC)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND find "${tree}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -z9 --build "${tree}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
