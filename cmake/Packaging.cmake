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

# Manual pages and the change log go compressed, as Debian has them; -n leaves the name and
# time out of the header, so the same text always gives the same bytes.
function(litroom_gzip source destination)
  get_filename_component(name ${source} NAME)
  set(compressed ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
  execute_process(COMMAND gzip -9n -c ${source} OUTPUT_FILE ${compressed}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${source}: ${status}")
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()

foreach(program Project1 render_frames)
  if(TARGET ${program})
    litroom_gzip(${PROJECT_SOURCE_DIR}/packaging/man/${program}.1 ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
# Debian looks for a package's documents under its own name, not the project's.
set(litroom_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/litroom)
litroom_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${litroom_docdir})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${litroom_docdir})
# Last of the install rules. A direct install leaves the list of every file it put in place
# (this list among them) beside the documents, so that they can be removed again however the
# build tree's own install_manifest.txt has changed since: every later install, and CPack's
# staging into DESTDIR, writes that one anew. Staged installs, the package's among them, get
# no list: their paths are not where the files end up.
install(CODE "set(litroom_installed_files \"\${CMAKE_INSTALL_PREFIX}/${litroom_docdir}/installed-files\")")
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    message(STATUS "Installing: ${litroom_installed_files}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${litroom_installed_files}")
    list(JOIN CMAKE_INSTALL_MANIFEST_FILES "\n" litroom_listed)
    file(WRITE "${litroom_installed_files}" "${litroom_listed}\n")
  endif()
]])

set(CPACK_PACKAGE_NAME litroom)
set(CPACK_PACKAGE_VENDOR "Lit room developers")
set(CPACK_PACKAGE_CONTACT "Lit room developers <litroom-devel@lists.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lit 3-D room drawn in real time on the processor")
set(CPACK_PACKAGE_DESCRIPTION
    "Project1 opens a window showing the inside of a white box, a blue cone on its
floor and an orange sphere circling the cone, lit by three point lights, a
directional light and an ambient light, with the frame rate in the caption.
Every frame is drawn by the program's own software 3-D runtime on the
processor's cores: no graphics driver or GPU is used.

render_frames draws the same frames into memory without a display, reports
their rate and frame times, and writes the last frame as a PNG image.")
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
# CPack writes a postinst and a postrm that run ldconfig for any library under /usr/lib, the
# runtime's private directory included, which is on no loader path: ldconfig has nothing to do
# there. Naming both scripts as extra control files stops CPack writing them; the files do not
# exist, so the package has no maintainer scripts at all.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/no-scripts/postinst
                                       ${PROJECT_BINARY_DIR}/packaging/no-scripts/postrm)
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
