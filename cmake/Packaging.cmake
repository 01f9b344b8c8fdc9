# Installation and the Debian package. The program finds its runtime at
# <exe dir>/../lib/litroom/libd3d8.so, so the two destinations below move only together.
include(GNUInstallDirs)

# A build without the window (the runtime alone) has neither program.
foreach(program Project1 render_frames)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# Not CMAKE_INSTALL_LIBDIR: on Debian that holds a multiarch triplet the loader does not know.
install(TARGETS d3d8 LIBRARY DESTINATION lib/litroom NAMELINK_SKIP)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/litroom.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/litroom.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME litroom)
set(CPACK_PACKAGE_VENDOR "Lit room developers")
set(CPACK_PACKAGE_CONTACT "Lit room developers <litroom@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A lit 3-D room drawn by a software runtime")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# dpkg-shlibdeps (dpkg-dev) reads the linked libraries' package names and versions, on the
# files CPack picks out with `file`; without the two, the runtime packages of what the programs
# link.
find_program(LITROOM_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(LITROOM_FILE file)
if(LITROOM_DPKG_SHLIBDEPS AND LITROOM_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libstdc++6, libgcc-s1, libsdl2-2.0-0, libpng16-16, libx11-6, libxext6, libwayland-client0")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo")
include(CPack)

# The package built, unpacked and run as a user would (not from the sanitizer builds, whose
# programs need their instrumented environment).
if(LITROOM_BUILD_TESTS AND NOT LITROOM_SANITIZE AND TARGET Project1)
  add_test(NAME e2e.package
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/e2e/package_e2e.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(e2e.package PROPERTIES LABELS "e2e;package" TIMEOUT 120
                                              SKIP_RETURN_CODE 77)
endif()
