# Writes the Debian changelog of the package from CHANGELOG.md (the form of
# "Keep a Changelog"): one entry for each released version, newest first,
# with its date.  An [Unreleased] section, which has no date, is left out,
# unless UNRELEASED names the version of a build that is no release: then it
# is the newest entry, of that version and of the distribution UNRELEASED,
# dated by SOURCE_DATE_EPOCH (or, without it, as the newest release).
#
#   cmake -DCHANGELOG=CHANGELOG.md -DPACKAGE=clothoid -DMAINTAINER="Name <mail>"
#         [-DUNRELEASED=VERSION] -DOUTPUT=changelog -P debian-changelog.cmake
#
# In an entry, "### Added" becomes "  * Added:", its items "    - ...", and
# a paragraph "  * ..."; the lines that continue an item or a paragraph
# are indented under its text.
foreach(v CHANGELOG PACKAGE MAINTAINER OUTPUT)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "debian-changelog.cmake needs -D${v}=...")
  endif()
endforeach()

# "Sun, 20 Dec 2026 00:00:00 +0000" for 2026-12-20: the weekday by Zeller's
# congruence (0 is Saturday), January and February as months 13 and 14 of
# the year before.
function(rfc2822_date iso out)
  if(NOT iso MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "${CHANGELOG}: the date ${iso} is not YYYY-MM-DD")
  endif()
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  set(d ${CMAKE_MATCH_3})
  # No leading zero, which math() would read as octal.
  string(REGEX REPLACE "^0" "" m "${m}")
  string(REGEX REPLACE "^0" "" d "${d}")
  set(zy ${y})
  set(zm ${m})
  if(m LESS 3)
    math(EXPR zm "${m} + 12")
    math(EXPR zy "${y} - 1")
  endif()
  math(EXPR k "${zy} % 100")
  math(EXPR j "${zy} / 100")
  math(EXPR h "(${d} + (13 * (${zm} + 1)) / 5 + ${k} + ${k} / 4 + ${j} / 4 + 5 * ${j}) % 7")
  set(days Sat Sun Mon Tue Wed Thu Fri)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET days ${h} day)
  math(EXPR mi "${m} - 1")
  list(GET months ${mi} month)
  if(d LESS 10)
    set(d "0${d}")
  endif()
  set(${out} "${day}, ${d} ${month} ${y} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

file(STRINGS ${CHANGELOG} lines)
if(DEFINED UNRELEASED)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP unreleased_date "%Y-%m-%d" UTC)
  else()
    file(STRINGS ${CHANGELOG} dated REGEX "^## \\[[^]]+\\] - [0-9-]+$" LIMIT_COUNT 1)
    string(REGEX REPLACE ".* - " "" unreleased_date "${dated}")
  endif()
endif()
set(text "")
set(entry "")  # the version of the entry being written, "" outside one
set(date "")
set(cont "")   # the indent of the lines that continue the last text, "" after a blank line
macro(end_entry)
  if(entry)
    string(APPEND text "\n -- ${MAINTAINER}  ${date}\n")
  endif()
  set(entry "")
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^## \\[([^]]+)\\] - ([0-9-]+)$")
    end_entry()
    if(text)
      string(APPEND text "\n")
    endif()
    set(entry ${CMAKE_MATCH_1})
    rfc2822_date(${CMAKE_MATCH_2} date)
    string(APPEND text "${PACKAGE} (${entry}) unstable; urgency=medium\n\n")
    set(cont "")
  elseif(line STREQUAL "## [Unreleased]" AND DEFINED UNRELEASED)
    end_entry()
    set(entry ${UNRELEASED})
    rfc2822_date(${unreleased_date} date)
    string(APPEND text "${PACKAGE} (${entry}) UNRELEASED; urgency=medium\n\n")
    set(cont "")
  elseif(line MATCHES "^## ")
    end_entry()
  elseif(NOT entry)
    # Text before the first entry, or of an unreleased one.
  elseif(line STREQUAL "")
    set(cont "")
  elseif(line MATCHES "^### (.*)")
    string(APPEND text "  * ${CMAKE_MATCH_1}:\n")
    set(cont "")
  elseif(line MATCHES "^- (.*)")
    string(APPEND text "    - ${CMAKE_MATCH_1}\n")
    set(cont "      ")
  elseif(cont AND line MATCHES "^ *(.*)")
    string(APPEND text "${cont}${CMAKE_MATCH_1}\n")
  else()
    string(APPEND text "  * ${line}\n")
    set(cont "    ")
  endif()
endforeach()
end_entry()
if(NOT text)
  message(FATAL_ERROR "${CHANGELOG} has no entry \"## [VERSION] - YYYY-MM-DD\"")
endif()
file(WRITE ${OUTPUT} "${text}")
