# CPack's settings for one generator (CPACK_PROJECT_CONFIG_FILE, read as
# each package is made): the .deb alone takes the copyright and changelog
# in Debian's forms, the component "debian" that `cmake --install` leaves
# out, and leaves out the licence, which its copyright file holds. The
# RPM has the changelog in its own header.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_dir)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${build_dir}" localip Unspecified /
                                   "${build_dir}" localip debian /)
endif()
