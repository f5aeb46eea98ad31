# Renders a page of the Windows ZIP as HTML, its links pointing at the
# files beside it in the ZIP: a Markdown page (README.md, CHANGELOG.md) with
# cmark-gfm or pandoc, tables kept; a manual page with mandoc.
#
#   cmake -DPROGRAMS=P1,P2,... -DRENDER=PROGRAM -DINPUT=FILE -DOUTPUT=FILE.html
#         [-DTITLE=TEXT] -P html.cmake
#
# PROGRAM is the path of cmark-gfm, pandoc or mandoc.  What the ZIP holds
# in place of a file of the source tree: zip_names of readme.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/readme.cmake)
foreach(v RENDER INPUT OUTPUT)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "html.cmake needs -D${v}=...")
  endif()
endforeach()
get_filename_component(tool ${RENDER} NAME_WE)

if(tool STREQUAL "mandoc")
  # The page names where the packages keep the README and the licence in
  # strings (.ds readme, .ds licence); the ZIP's page names its files.
  file(READ ${INPUT} page)
  string(REGEX REPLACE "\n\\.ds readme [^\n]*" "\n.ds readme README.html" page "${page}")
  string(REGEX REPLACE "\n\\.ds licence [^\n]*" "\n.ds licence LICENSE.txt" page "${page}")
  file(WRITE ${OUTPUT}.1 "${page}")
  execute_process(COMMAND ${RENDER} -T html -W warning,stop ${OUTPUT}.1
    OUTPUT_VARIABLE html RESULT_VARIABLE rc)
  file(REMOVE ${OUTPUT}.1)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${RENDER} could not render ${INPUT}")
  endif()
  # Links to the other pages of the ZIP: "clothoid-svg(1)" and the file
  # names in italics.
  foreach(pair IN LISTS zip_names)
    string(REGEX REPLACE ".*=" "" target "${pair}")
    if(pair MATCHES "^man/([^=]*)\\.1=")
      set(name ${CMAKE_MATCH_1})
      string(REPLACE "<b>${name}</b>(1)" "<a href=\"${target}\"><b>${name}</b>(1)</a>" html "${html}")
    endif()
    string(REPLACE "<i>${target}</i>" "<a href=\"${target}\"><i>${target}</i></a>" html "${html}")
  endforeach()
else()
  if(tool STREQUAL "cmark-gfm")
    set(command ${RENDER} --extension table --extension autolink --to html ${INPUT})
  elseif(tool STREQUAL "pandoc")
    set(command ${RENDER} --from gfm --to html5 ${INPUT})
  else()
    message(FATAL_ERROR "html.cmake renders Markdown with cmark-gfm or pandoc, not ${RENDER}")
  endif()
  execute_process(COMMAND ${command} OUTPUT_VARIABLE body RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${RENDER} could not render ${INPUT}")
  endif()
  foreach(pair IN LISTS zip_names)
    string(REGEX MATCH "^[^=]*" source "${pair}")
    string(REGEX REPLACE ".*=" "" target "${pair}")
    string(REPLACE "href=\"${source}\"" "href=\"${target}\"" body "${body}")
    string(REPLACE "href=\"${source}#" "href=\"${target}#" body "${body}")
  endforeach()
  if(NOT DEFINED TITLE)
    get_filename_component(TITLE ${INPUT} NAME_WE)
  endif()
  set(html "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${TITLE}</title>
<style>
body { font-family: sans-serif; max-width: 50em; margin: 1em auto; padding: 0 1em; line-height: 1.4; }
table { border-collapse: collapse; }
th, td { border: 1px solid #999; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
pre, code { background: #f4f4f4; }
pre { padding: 0.5em; overflow-x: auto; }
img { max-width: 100%; }
</style>
</head>
<body>
${body}</body>
</html>
")
endif()
file(WRITE ${OUTPUT} "${html}")
