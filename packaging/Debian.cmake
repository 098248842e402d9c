# The engine as a Debian package, zephel-dev_<version>_<arch>.deb: everything
# `cmake --install` puts under a prefix (headers, static library, CMake
# package, zephel.pc, the tools), under /usr, with the copyright file and
# changelog that Debian's policy asks for. `make package` runs cpack on the
# release build; the test Install.DebianPackage on the test build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zephel-dev)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zephel developers")
set(CPACK_PACKAGE_CONTACT "Zephel developers <maintainers@zephel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2-D engine for character-cell games (development files)")
# The lines after the first are the extended description; dpkg wants each
# indented by a space, which CPack adds.
set(CPACK_PACKAGE_DESCRIPTION "Zephel draws games in a grid of character cells, in a window, in a
terminal or headless, with sprites, sound, input, path finding and
networking. This package has the static library, its headers, a CMake
package (find_package(Zephel)), a pkg-config file, and the tools zp-new
(starts a game that builds as it is), zp-sprite-check (checks and plays
sprite files) and zp-synth (makes sound effects).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What a game built on the engine links (engine/CMakeLists.txt and
# ZephelConfig.cmake.in find each of these), and the font the engine falls
# back on (ZP_DEFAULT_FONT). The tools' own run-time libraries are added from
# the binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsfml-dev (>= 2.5), libopenal-dev, libgl-dev, libfreetype-dev, libx11-dev, libncurses-dev, zlib1g-dev, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What builds a game on it, as zp-new's folders and the README do.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cmake (>= 3.22), g++, pkg-config")
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE ZP_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET)
if(NOT ZP_DEB_ARCH)
  set(ZP_DEB_ARCH amd64)
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZP_DEB_ARCH})
set(CPACK_DEBIAN_FILE_NAME zephel-dev_${PROJECT_VERSION}_${ZP_DEB_ARCH}.deb)

# The copyright file, the changelog and the manual pages go into the package
# only, not into a prefix of `make install`: they are laid out here and copied
# in whole.
set(ZP_DEB_DOC ${CMAKE_CURRENT_BINARY_DIR}/deb-doc)
file(REMOVE_RECURSE ${ZP_DEB_DOC})
set(ZP_DEB_DOC_DIR ${ZP_DEB_DOC}/share/doc/zephel-dev)
file(MAKE_DIRECTORY ${ZP_DEB_DOC_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright ${ZP_DEB_DOC_DIR}/copyright COPYONLY)
# The date honours SOURCE_DATE_EPOCH, for a package built again byte for byte.
string(TIMESTAMP ZP_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian @ONLY)
# Compressed at the highest level, without a name or a time. The package is
# native (our own project, no Debian revision), so it is changelog.gz.
execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian
                OUTPUT_FILE ${ZP_DEB_DOC_DIR}/changelog.gz RESULT_VARIABLE ZP_GZIP_STATUS)
# The tools' manual pages, compressed the same way.
file(MAKE_DIRECTORY ${ZP_DEB_DOC}/share/man/man1)
file(GLOB ZP_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/man/*.1)
foreach(page ${ZP_MAN_PAGES})
  get_filename_component(page_name ${page} NAME)
  if(ZP_GZIP_STATUS EQUAL 0)
    execute_process(COMMAND gzip -9nc ${page} OUTPUT_FILE ${ZP_DEB_DOC}/share/man/man1/${page_name}.gz
                    RESULT_VARIABLE ZP_GZIP_STATUS)
  endif()
endforeach()
if(NOT ZP_GZIP_STATUS EQUAL 0)
  message(WARNING "gzip failed (${ZP_GZIP_STATUS}): the package's changelog or manual pages will be missing")
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
# The second of the pair is a path in the package, from its root.
string(REGEX REPLACE "^/" "" ZP_DEB_PREFIX_DIR "${CPACK_PACKAGING_INSTALL_PREFIX}")
set(CPACK_INSTALLED_DIRECTORIES "${ZP_DEB_DOC};${ZP_DEB_PREFIX_DIR}")

include(CPack)
