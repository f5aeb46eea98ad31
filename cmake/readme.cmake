# What each package holds in place of a file of the source tree, and the
# README of a package: README.md with each relative link pointing at what
# the package holds, under the name it has there; a link to what the
# package does not hold (the developers' pages of docs/, a manual page's
# source in the Debian package) becomes its text.
#
#   cmake -DPROGRAMS=P1,P2,... -DPACKAGE=zip|deb -DINPUT=README.md -DOUTPUT=FILE
#         -P readme.cmake
#
# PROGRAMS are the programs (CLOTHOID_PROGRAMS), each with its manual page
# man/PROGRAM.1.  Included (by html.cmake) without PACKAGE, it only sets
# the lists.
cmake_policy(VERSION 3.20)
if(NOT DEFINED PROGRAMS)
  message(FATAL_ERROR "readme.cmake needs -DPROGRAMS=...")
endif()

# "SOURCE=NAME": the file SOURCE of the source tree is NAME in the package,
# beside its README.
string(REPLACE "," ";" programs "${PROGRAMS}")
set(zip_names)
foreach(program IN LISTS programs)
  list(APPEND zip_names "man/${program}.1=${program}.html")
endforeach()
list(APPEND zip_names
  "README.md=README.html"
  "CHANGELOG.md=CHANGELOG.html"
  "LICENSE=LICENSE.txt")
set(deb_names
  "CHANGELOG.md=changelog.gz"
  "LICENSE=copyright")
# The files both packages hold under the name of the source tree, relative
# to their README: the pictures it shows and the worked example.
set(held_names "^(docs/[^/]*\\.svg|examples/ref\\.txt)$")

if(NOT DEFINED PACKAGE)
  return()
endif()
foreach(v INPUT OUTPUT)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "readme.cmake needs -D${v}=...")
  endif()
endforeach()
if(NOT DEFINED ${PACKAGE}_names)
  message(FATAL_ERROR "readme.cmake: no package ${PACKAGE} (zip or deb)")
endif()

file(READ ${INPUT} rest)
set(text "")
# Each link [TEXT](TARGET) in turn; an image's ! stays before it.
while(TRUE)
  string(REGEX MATCH "\\[[^]\n[]*\\]\\([^)\n]*\\)" link "${rest}")
  if(link STREQUAL "")
    break()
  endif()
  string(FIND "${rest}" "${link}" at)
  string(SUBSTRING "${rest}" 0 ${at} before)
  string(LENGTH "${link}" n)
  math(EXPR after "${at} + ${n}")
  string(SUBSTRING "${rest}" ${after} -1 rest)
  string(APPEND text "${before}")

  string(REGEX REPLACE "^\\[(.*)\\]\\((.*)\\)$" "\\1" label "${link}")
  string(REGEX REPLACE "^\\[(.*)\\]\\((.*)\\)$" "\\2" target "${link}")
  string(REGEX REPLACE "#.*" "" path "${target}")
  string(REGEX MATCH "#.*" fragment "${target}")
  if(path STREQUAL "" OR path MATCHES ":" OR path MATCHES "${held_names}")
    # A web address, a section of the page itself, or a file held as it is.
    string(APPEND text "${link}")
    continue()
  endif()
  set(name "")
  foreach(pair IN LISTS ${PACKAGE}_names)
    if(pair MATCHES "^([^=]*)=(.*)$" AND CMAKE_MATCH_1 STREQUAL path)
      set(name ${CMAKE_MATCH_2})
    endif()
  endforeach()
  # A link named by its file is named by the package's file.
  if(label STREQUAL path AND name)
    set(label ${name})
  endif()
  if(name)
    string(APPEND text "[${label}](${name}${fragment})")
  elseif(label STREQUAL path)
    string(APPEND text "`${label}`")
  else()
    string(APPEND text "${label}")
  endif()
endwhile()
string(APPEND text "${rest}")
file(WRITE ${OUTPUT} "${text}")
