# CPack's settings for one generator (CPACK_PROJECT_CONFIG_FILE, read as
# each package is made): the .deb alone takes the copyright and changelog
# in Debian's forms, the component "debian" that `cmake --install` leaves
# out. The RPM has the same in its own header.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_dir)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${build_dir}" localip debian /)
endif()
