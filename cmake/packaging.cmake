# Packages made with cpack from a build folder:
#   Windows (the mingw-w64 or an MSVC build): cpack -G ZIP makes
#     clothoid-VERSION-win64.zip with clothoid.exe, clothoid-svg.exe,
#     clothoid-dxf.exe, the README with the pages and pictures in docs/ it
#     links to, the manual pages as HTML and the worked example's reference
#     file;
#   Linux: cpack -G DEB makes clothoid_VERSION_ARCH.deb with the tool,
#     clothoid-svg, clothoid-dxf and the compressed manual pages.
# Their files form the install component "package", left out of a plain
# cmake --install; the library, its headers and its CMake package are not
# in them.

set(CLOTHOID_PACKAGE_MAINTAINER "clothoid maintainers <maintainers@users.noreply.c-seed-d069756b.example>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME clothoid)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VENDOR "clothoid")
# Only the component "package", in one archive.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_CURRENT_BINARY_DIR};clothoid;package;/")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # Everything at the top of the archive.
  set(package_bin .)
  set(package_doc .)

  # The manual pages as HTML, rendered at build time by mandoc (Debian
  # package mandoc) or, without it, by groff's HTML output.
  find_program(MANDOC mandoc)
  find_program(GROFF groff)
  if(NOT MANDOC AND NOT GROFF)
    message(WARNING "Neither mandoc nor groff found: the ZIP package will have no manual page")
  endif()
  foreach(page clothoid clothoid-dxf)
    set(manual_html ${CMAKE_CURRENT_BINARY_DIR}/${page}.html)
    set(source ${PROJECT_SOURCE_DIR}/man/${page}.1)
    if(MANDOC)
      set(render ${MANDOC} -T html -W warning,stop ${source})
    elseif(GROFF)
      set(render ${GROFF} -man -Thtml -P -l ${source})
    else()
      continue()
    endif()
    add_custom_command(OUTPUT ${manual_html}
      COMMAND ${render} > ${manual_html}
      DEPENDS ${source}
      COMMENT "Rendering the manual page ${page}.1 as HTML"
      VERBATIM)
    add_custom_target(manual_html_${page} ALL DEPENDS ${manual_html})
    install(FILES ${manual_html} DESTINATION ${package_doc} COMPONENT package EXCLUDE_FROM_ALL)
  endforeach()

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME clothoid-${PROJECT_VERSION}-win64)
else()
  set(package_bin ${CMAKE_INSTALL_BINDIR})
  set(package_doc ${CMAKE_INSTALL_DOCDIR})

  # Debian keeps its manual pages compressed, with no time stamp in them.
  find_program(GZIP gzip REQUIRED)
  foreach(page clothoid clothoid-dxf)
    set(manual_gz ${CMAKE_CURRENT_BINARY_DIR}/${page}.1.gz)
    add_custom_command(OUTPUT ${manual_gz}
      COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/man/${page}.1 > ${manual_gz}
      DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}.1
      VERBATIM)
    add_custom_target(manual_gz_${page} ALL DEPENDS ${manual_gz})
    install(FILES ${manual_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT package EXCLUDE_FROM_ALL)
  endforeach()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CLOTHOID_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; these lines follow it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "clothoid lays out a clothoid, the transition curve whose curvature grows\nin proportion to its arc length, in a CAD drawing: it writes the points of\na line parallel to it into the point list temp.txt.  clothoid-svg draws\npoint lists and their reference points as an SVG picture, clothoid-dxf\nwrites them as a DXF drawing for any CAD program.")
  # The libraries the programs need, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# The files of both packages, in their places.
install(TARGETS clothoid clothoid-svg clothoid-dxf RUNTIME DESTINATION ${package_bin} COMPONENT package EXCLUDE_FROM_ALL)
install(FILES README.md DESTINATION ${package_doc} COMPONENT package EXCLUDE_FROM_ALL)
# The pages and pictures the README links to.
install(DIRECTORY docs/ DESTINATION ${package_doc}/docs COMPONENT package EXCLUDE_FROM_ALL
        FILES_MATCHING PATTERN "*.md" PATTERN "*.svg")
install(FILES examples/ref.txt DESTINATION ${package_doc}/examples COMPONENT package EXCLUDE_FROM_ALL)

include(CPack)
