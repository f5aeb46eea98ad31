# Packages made with cpack from a build folder:
#   Windows (the mingw-w64 or an MSVC build): cpack -G ZIP makes
#     clothoid-VERSION-win64.zip with clothoid.exe, clothoid-svg.exe,
#     clothoid-dxf.exe, the licence, the README and the changelog also as
#     HTML, the manual pages as HTML and the worked example's reference
#     file;
#   Linux: cpack -G DEB makes clothoid_VERSION_ARCH.deb with the three
#     programs, their compressed manual pages, the README, the copyright
#     file in Debian's machine-readable form and the changelog made from
#     CHANGELOG.md.  The package as released is built with
#     CLOTHOID_PACKAGE_BUILD=ON (hardened, reproducible): .ci/deb.sh.
# Both hold the pages a user reads, not the developers' notes of docs/;
# their README links only to what the package holds (cmake/readme.cmake).
# The ZIP has no folder around its files: unpacked into a folder (the
# README's C:\Program Files\clothoid) it puts clothoid.exe there.
# Their files form the install component "package", left out of a plain
# cmake --install; the library, its headers and its CMake package are not
# in them.

set(CLOTHOID_PACKAGE_MAINTAINER "clothoid maintainers <maintainers@users.noreply.c-seed-d069756b.example>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME clothoid)
set(CPACK_PACKAGE_VERSION ${CLOTHOID_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VENDOR "clothoid")
# Only the component "package", in one archive.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_CURRENT_BINARY_DIR};clothoid;package;/")
set(CPACK_STRIP_FILES ON)

set(manual_pages ${CLOTHOID_PROGRAMS})
# The list as one argument of cmake -P (cmake/readme.cmake).
list(JOIN CLOTHOID_PROGRAMS "," programs_arg)

# The README of the package, its links pointing at what the package holds
# (cmake/readme.cmake).
set(readme ${CMAKE_CURRENT_BINARY_DIR}/package/README.md)
if(WIN32)
  set(readme_package zip)
else()
  set(readme_package deb)
endif()
add_custom_command(OUTPUT ${readme}
  COMMAND ${CMAKE_COMMAND} -DPROGRAMS=${programs_arg} -DPACKAGE=${readme_package} -DINPUT=${PROJECT_SOURCE_DIR}/README.md -DOUTPUT=${readme}
          -P ${PROJECT_SOURCE_DIR}/cmake/readme.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/readme.cmake
  COMMENT "Making the package's README"
  VERBATIM)

if(WIN32)
  # Everything at the top of the archive.
  set(package_bin .)
  set(package_doc .)

  # The README, the changelog and the manual pages as HTML, rendered at
  # build time by cmake/html.cmake: Markdown with cmark-gfm (Debian package
  # cmark-gfm) or pandoc, the manual pages with mandoc.  Without them the
  # programs build, but the ZIP is not made: cpack fails and names what is
  # missing.
  find_program(CMARK_GFM cmark-gfm)
  find_program(PANDOC pandoc)
  find_program(MANDOC mandoc)
  set(markdown ${CMARK_GFM})
  if(NOT markdown)
    set(markdown ${PANDOC})
  endif()
  set(missing)
  if(NOT markdown)
    list(APPEND missing "cmark-gfm (or pandoc) for README.html and CHANGELOG.html")
  endif()
  if(NOT MANDOC)
    list(APPEND missing "mandoc for the manual pages as HTML")
  endif()
  if(missing)
    list(JOIN missing " and " missing)
    message(WARNING "The ZIP package cannot be made without ${missing} (apt-get install cmark-gfm mandoc)")
    install(CODE "message(FATAL_ERROR \"The ZIP package needs ${missing} (apt-get install cmark-gfm mandoc); configure again once installed\")"
            COMPONENT package EXCLUDE_FROM_ALL)
  endif()
  # The page SOURCE as HTML in HTML, rendered by RENDER through html.cmake;
  # what follows COMMENT is handed on to html.cmake (a -DTITLE=).
  function(html_page source html render comment)
    add_custom_command(OUTPUT ${html}
      COMMAND ${CMAKE_COMMAND} -DPROGRAMS=${programs_arg} -DRENDER=${render} -DINPUT=${source} -DOUTPUT=${html}
              ${ARGN} -P ${PROJECT_SOURCE_DIR}/cmake/html.cmake
      DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/html.cmake ${PROJECT_SOURCE_DIR}/cmake/readme.cmake
      COMMENT "${comment}"
      VERBATIM)
  endfunction()
  set(html_pages)
  if(markdown)
    foreach(page README CHANGELOG)
      set(html ${CMAKE_CURRENT_BINARY_DIR}/${page}.html)
      if(page STREQUAL "README")
        set(source ${readme})
      else()
        set(source ${PROJECT_SOURCE_DIR}/${page}.md)
      endif()
      html_page(${source} ${html} ${markdown} "Rendering ${page}.md as HTML"
                "-DTITLE=clothoid ${CLOTHOID_VERSION}: ${page}")
      list(APPEND html_pages ${html})
    endforeach()
  endif()
  if(MANDOC)
    foreach(page IN LISTS manual_pages)
      set(source ${PROJECT_SOURCE_DIR}/man/${page}.1)
      set(html ${CMAKE_CURRENT_BINARY_DIR}/${page}.html)
      html_page(${source} ${html} ${MANDOC} "Rendering the manual page ${page}.1 as HTML")
      list(APPEND html_pages ${html})
    endforeach()
  endif()
  add_custom_target(package_html ALL DEPENDS ${html_pages} ${readme})
  install(FILES ${html_pages} DESTINATION ${package_doc} COMPONENT package EXCLUDE_FROM_ALL)
  # Named so that a double click opens it.
  install(FILES LICENSE DESTINATION ${package_doc} RENAME LICENSE.txt COMPONENT package EXCLUDE_FROM_ALL)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGE_FILE_NAME clothoid-${CLOTHOID_VERSION}-win64)
else()
  set(package_bin ${CMAKE_INSTALL_BINDIR})
  set(package_doc ${CMAKE_INSTALL_DOCDIR})

  # Debian keeps its manual pages and changelogs compressed, with no time
  # stamp in them.
  find_program(GZIP gzip REQUIRED)
  set(compressed)
  foreach(page IN LISTS manual_pages)
    set(gz ${CMAKE_CURRENT_BINARY_DIR}/${page}.1.gz)
    add_custom_command(OUTPUT ${gz}
      COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/man/${page}.1 > ${gz}
      DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}.1
      VERBATIM)
    list(APPEND compressed ${gz})
    install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT package EXCLUDE_FROM_ALL)
  endforeach()

  # The changelog of a native package, usr/share/doc/clothoid/changelog.gz,
  # in Debian's form, made from CHANGELOG.md.
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DPACKAGE=clothoid
            "-DMAINTAINER=${CLOTHOID_PACKAGE_MAINTAINER}" -DOUTPUT=${changelog}
            $<$<BOOL:${CLOTHOID_PRERELEASE}>:-DUNRELEASED=${CLOTHOID_DEB_VERSION}>
            -P ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.cmake
    COMMAND ${GZIP} -9 -n -f ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.cmake
    COMMENT "Making the Debian changelog from CHANGELOG.md"
    VERBATIM)
  list(APPEND compressed ${changelog}.gz)
  add_custom_target(package_gz ALL DEPENDS ${compressed} ${readme})
  install(FILES ${changelog}.gz DESTINATION ${package_doc} COMPONENT package EXCLUDE_FROM_ALL)

  # The copyright file in Debian's machine-readable form: the copyright line
  # and the text of LICENSE, in which Debian names the MIT licence "Expat".
  file(STRINGS LICENSE licence_lines)
  set(licence_text "")
  set(in_text OFF)
  foreach(line IN LISTS licence_lines)
    if(in_text)
      if(line STREQUAL "")
        string(APPEND licence_text " .\n")
      else()
        string(APPEND licence_text " ${line}\n")
      endif()
    elseif(line MATCHES "^Permission ")
      set(in_text ON)
      string(APPEND licence_text " ${line}\n")
    endif()
  endforeach()
  string(REGEX REPLACE "^Copyright \\([cC]\\) " "" copyright_holders "${CLOTHOID_COPYRIGHT}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: clothoid

Files: *
Copyright: ${copyright_holders}
License: Expat

License: Expat
${licence_text}")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright DESTINATION ${package_doc}
          COMPONENT package EXCLUDE_FROM_ALL)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_VERSION ${CLOTHOID_DEB_VERSION})
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CLOTHOID_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; these lines follow it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "clothoid lays out a clothoid, the transition curve whose curvature grows\nin proportion to its arc length, in a CAD drawing: it writes the points of\na line parallel to it into the point list temp.txt.  clothoid-svg draws\npoint lists and their reference points as an SVG picture, clothoid-dxf\nwrites them as a DXF drawing for any CAD program.")
  # The libraries the programs need, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# The files of both packages, in their places: the programs, the README
# with the pictures it shows, and the worked example.
install(TARGETS ${CLOTHOID_PROGRAMS} RUNTIME DESTINATION ${package_bin} COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${readme} DESTINATION ${package_doc} COMPONENT package EXCLUDE_FROM_ALL)
install(DIRECTORY docs/ DESTINATION ${package_doc}/docs COMPONENT package EXCLUDE_FROM_ALL
        FILES_MATCHING PATTERN "*.svg")
install(FILES examples/ref.txt DESTINATION ${package_doc}/examples COMPONENT package EXCLUDE_FROM_ALL)

# ---- The C interface in the packages -----------------------------------------
# Windows: the ZIP holds clothoid.dll beside the programs, its header in
# include/, and in lib/ its import libraries, libclothoid.dll.a for
# mingw-w64 and clothoid.lib for Visual Studio (made from clothoid.def by
# dlltool), and clothoid.def itself.
# Linux: three Debian packages from one build, each named as Debian names
# its kind: clothoid (the programs, component "package"), libclothoid1
# (the shared library named after its SONAME, component capi_lib, with its
# shlibs and symbols files) and libclothoid-dev (the header, the link to
# the library, the CMake package and clothoid.pc, component capi_dev).
if(WIN32)
  install(TARGETS clothoid_c
    RUNTIME DESTINATION ${package_bin} COMPONENT package EXCLUDE_FROM_ALL
    ARCHIVE DESTINATION lib COMPONENT package EXCLUDE_FROM_ALL
    PUBLIC_HEADER DESTINATION include COMPONENT package EXCLUDE_FROM_ALL)
  install(FILES capi/clothoid.def DESTINATION lib COMPONENT package EXCLUDE_FROM_ALL)
  find_program(CLOTHOID_DLLTOOL NAMES ${MINGW_TRIPLET}-dlltool dlltool)
  if(MINGW AND CLOTHOID_DLLTOOL)
    set(msvc_lib ${CMAKE_CURRENT_BINARY_DIR}/clothoid.lib)
    # The same bytes from every build: the archive's symbols are named
    # after the output's path, given relative; --temp-prefix names its
    # scratch files, which become its members' names.
    add_custom_command(OUTPUT ${msvc_lib}
      COMMAND ${CLOTHOID_DLLTOOL} --input-def ${PROJECT_SOURCE_DIR}/capi/clothoid.def --dllname clothoid.dll
              --output-lib clothoid.lib --machine i386:x86-64 --temp-prefix clothoid_lib --deterministic-libraries
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DEPENDS ${PROJECT_SOURCE_DIR}/capi/clothoid.def
      COMMENT "Making clothoid.lib, the import library for Visual Studio"
      VERBATIM)
    add_custom_target(capi_msvc_lib ALL DEPENDS ${msvc_lib})
    install(FILES ${msvc_lib} DESTINATION lib COMPONENT package EXCLUDE_FROM_ALL)
  endif()
else()
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  # Every component of the build, of which the packages take these.
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_CURRENT_BINARY_DIR};clothoid;ALL;/")
  set(CPACK_COMPONENTS_ALL package capi_lib capi_dev)
  # The programs' package keeps its name.
  set(CPACK_DEBIAN_PACKAGE_PACKAGE_NAME clothoid)
  set(CPACK_DEBIAN_PACKAGE_PACKAGE_SECTION science)

  set(capi_lib_package libclothoid${CLOTHOID_C_SOVERSION})
  set(CPACK_DEBIAN_CAPI_LIB_PACKAGE_NAME ${capi_lib_package})
  set(CPACK_DEBIAN_CAPI_LIB_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_CAPI_LIB_PACKAGE_SOURCE clothoid)
  set(CPACK_DEBIAN_CAPI_LIB_PACKAGE_SHLIBDEPS ON)
  # (The synopsis of each package is CPACK_PACKAGE_DESCRIPTION_SUMMARY,
  # which CPack puts before every description.)
  set(CPACK_COMPONENT_CAPI_LIB_DESCRIPTION
      "The shared library of clothoid's C interface: the points of a line parallel\nto a clothoid as the tool clothoid writes them into temp.txt, the same\nchecks and the same numbers, computed in-process by the CAD and GIS\nprograms and plug-ins that load it.")
  set(CPACK_DEBIAN_CAPI_LIB_DESCRIPTION "${CPACK_COMPONENT_CAPI_LIB_DESCRIPTION}")
  # The release that first had the C interface, in the symbols file: to be
  # kept at its number once released (the symbols added later name their
  # own).
  set(CLOTHOID_C_FIRST_VERSION ${CLOTHOID_DEB_VERSION})
  # The shlibs and symbols files, made here, and ldconfig run by a trigger
  # (the library's folder is one of the system's; CPack's postinst and
  # postrm call it too, and no setting of CPack 3.25 turns them off).
  set(capi_control ${CMAKE_CURRENT_BINARY_DIR}/debian/capi_lib)
  file(STRINGS ${PROJECT_SOURCE_DIR}/capi/clothoid.map capi_map REGEX "^ +clothoid_[a-z_]+;$")
  set(capi_symbols "libclothoid.so.${CLOTHOID_C_SOVERSION} ${capi_lib_package} #MINVER#\n* Build-Depends-Package: libclothoid-dev\n CLOTHOID_1@CLOTHOID_1 ${CLOTHOID_C_FIRST_VERSION}\n")
  foreach(line IN LISTS capi_map)
    string(REGEX REPLACE "^ +(clothoid_[a-z_]+);$" "\\1" name "${line}")
    string(APPEND capi_symbols " ${name}@CLOTHOID_1 ${CLOTHOID_C_FIRST_VERSION}\n")
  endforeach()
  file(WRITE ${capi_control}/symbols "${capi_symbols}")
  file(WRITE ${capi_control}/shlibs
       "libclothoid ${CLOTHOID_C_SOVERSION} ${capi_lib_package} (>= ${CLOTHOID_DEB_VERSION})\n")
  file(WRITE ${capi_control}/triggers "activate-noawait ldconfig\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/capi/clothoid.map)
  set(CPACK_DEBIAN_CAPI_LIB_PACKAGE_CONTROL_EXTRA
      ${capi_control}/shlibs ${capi_control}/symbols ${capi_control}/triggers)
  set(CPACK_DEBIAN_CAPI_LIB_PACKAGE_CONTROL_STRICT_PERMISSION ON)

  set(CPACK_DEBIAN_CAPI_DEV_PACKAGE_NAME libclothoid-dev)
  set(CPACK_DEBIAN_CAPI_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_CAPI_DEV_PACKAGE_SOURCE clothoid)
  set(CPACK_DEBIAN_CAPI_DEV_PACKAGE_DEPENDS "${capi_lib_package} (= ${CLOTHOID_DEB_VERSION})")
  set(CPACK_COMPONENT_CAPI_DEV_DESCRIPTION
      "The development files of clothoid's C library: the header clothoid_c.h\nof its C interface, the link to the shared library, the CMake package\n(find_package(clothoid), target clothoid::c) and the pkg-config file\nclothoid.pc.")
  set(CPACK_DEBIAN_CAPI_DEV_DESCRIPTION "${CPACK_COMPONENT_CAPI_DEV_DESCRIPTION}")

  # Each package's copyright file and changelog, as Debian asks.
  foreach(component capi_lib capi_dev)
    if(component STREQUAL capi_lib)
      set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${capi_lib_package})
    else()
      set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/libclothoid-dev)
    endif()
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright ${changelog}.gz DESTINATION ${doc}
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endforeach()
endif()
# ---- end of the C interface in the packages ----------------------------------

# ---- The Python module in the packages ---------------------------------------
# Windows: the ZIP holds the folder clothoid (the module) beside
# clothoid.dll, its _where.py naming ../clothoid.dll, and the
# FreeCAD macro in examples/.
# Linux: the Debian package python3-clothoid (component python): the module
# in /usr/lib/python3/dist-packages/clothoid, for every Python 3 and every
# architecture (no _where.py: the system's loader finds libclothoid.so.1 of
# the package libclothoid1 it depends on), and the FreeCAD macro among its
# examples.
if(WIN32)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/python/package/_where.py
    CONTENT "# Where the ZIP holds the library: relative to this folder.\nlibrary = \"../$<TARGET_FILE_NAME:clothoid_c>\"\n")
  install(FILES python/clothoid/__init__.py ${CMAKE_CURRENT_BINARY_DIR}/python/package/_where.py
    DESTINATION ${package_bin}/clothoid COMPONENT package EXCLUDE_FROM_ALL)
  install(FILES examples/clothoid.FCMacro DESTINATION ${package_doc}/examples COMPONENT package EXCLUDE_FROM_ALL)
elseif(CPACK_DEB_COMPONENT_INSTALL)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(python_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-clothoid)
  install(FILES python/clothoid/__init__.py DESTINATION lib/python3/dist-packages/clothoid
          COMPONENT python EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright ${changelog}.gz DESTINATION ${python_doc}
          COMPONENT python EXCLUDE_FROM_ALL)
  install(FILES examples/clothoid.FCMacro DESTINATION ${python_doc}/examples COMPONENT python EXCLUDE_FROM_ALL)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-clothoid)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SOURCE clothoid)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any, libclothoid${CLOTHOID_C_SOVERSION} (>= ${CLOTHOID_DEB_VERSION})")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-numpy")
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION
      "The Python module clothoid: the points of a line parallel to a clothoid as\nthe tool clothoid writes them into temp.txt, as lists of (y, x) pairs or\nNumPy arrays, the same checks and the same numbers, from the library\nlibclothoid1 through ctypes.  For scripts and for the Python of FreeCAD\nand QGIS; a FreeCAD macro is among its examples.")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION "${CPACK_COMPONENT_PYTHON_DESCRIPTION}")
endif()
# ---- end of the Python module in the packages --------------------------------

include(CPack)
