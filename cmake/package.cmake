# The Debian package: cpack -G DEB from a Release build, or scripts/package.sh,
# which also puts the program in /usr/games and lints the result.

set(SWARM_MAINTAINER "Swarm Maintainers <swarm@example.org>" CACHE STRING
    "Maintainer named in the Debian package: set your own name and address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME swarm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the swarm authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "coloured squares that copy their nearest neighbours")
set(CPACK_PACKAGE_DESCRIPTION "Three hundred coloured squares drift over a wrap-around field.
Every frame each square either falls back on its own motion and colour or
copies those of its nearest neighbour outside an exclusion radius, so motion
and colour spread through the swarm. The mouse steers the rule live and a
crosshair shows it; Enter draws a fresh neon palette.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SWARM_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CMAKE_CROSSCOMPILING)
  # CPack would name the machine it runs on: dpkg names the target from its
  # multiarch triplet, aarch64-linux-gnu giving arm64, arm-linux-gnueabihf armhf.
  execute_process(COMMAND dpkg-architecture -t${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
# CPack counts Installed-Size from the staged files' sizes on disk, folders
# included, which differ from one file system to another.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/installed_size.cmake)
include(CPack)
