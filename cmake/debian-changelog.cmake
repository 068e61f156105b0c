# Writes CHANGELOG.md in the format of a Debian changelog, for the package:
#
#   cmake -DIN=CHANGELOG.md -DOUT=changelog -DPACKAGE=fl2 -DMAINTAINER_FILE=maintainer.txt \
#         -P debian-changelog.cmake
#
# MAINTAINER_FILE holds "Name <address>", who signs each entry.
# Each "## VERSION - YYYY-MM-DD" section becomes an entry, dated midnight UTC
# of that day, or "## VERSION - YYYY-MM-DD HH:MM" (UTC), for a second release
# on one day (Debian wants each entry later than the one before); its "- "
# items become "  * " items, their continuation lines are indented to match.

include("${CMAKE_CURRENT_LIST_DIR}/source-date.cmake")

# Day of the week of Y-M-D: 1970-01-01 was a Thursday.
function(weekday y m d out)
  fl2_days_from_civil(${y} ${m} ${d} days)
  math(EXPR w "(${days} + 4) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${w} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

file(READ "${MAINTAINER_FILE}" maintainer)
string(STRIP "${maintainer}" maintainer)

set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

file(READ "${IN}" text)
# One list element per line, empty lines kept.
string(REPLACE ";" "\\;" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(out "")
set(trailer "")
set(entries 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9][^ ]*) - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])( [0-2][0-9]:[0-5][0-9])?$")
    set(version ${CMAKE_MATCH_1})
    set(clock "00:00")
    if(CMAKE_MATCH_5)
      string(STRIP "${CMAKE_MATCH_5}" clock)
    endif()
    set(y ${CMAKE_MATCH_2})
    math(EXPR m "${CMAKE_MATCH_3}")
    math(EXPR d "${CMAKE_MATCH_4}")
    weekday(${y} ${m} ${d} day)
    math(EXPR mi "${m} - 1")
    list(GET months ${mi} month)
    string(APPEND out "${trailer}${PACKAGE} (${version}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${maintainer}  ${day}, ${CMAKE_MATCH_4} ${month} ${y} ${clock}:00 +0000\n\n")
    math(EXPR entries "${entries} + 1")
  elseif(line MATCHES "^## ")
    message(FATAL_ERROR "${IN}: a section heading must read \"## VERSION - YYYY-MM-DD [HH:MM]\": ${line}")
  elseif(entries EQUAL 0)
    # The title and anything else before the first entry.
  elseif(line MATCHES "^- (.*)")
    string(APPEND out "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  +(.*)")
    string(APPEND out "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(entries EQUAL 0)
  message(FATAL_ERROR "${IN}: no \"## VERSION - YYYY-MM-DD\" section")
endif()
string(APPEND out "${trailer}")
string(REGEX REPLACE "\n\n$" "\n" out "${out}")
file(WRITE "${OUT}" "${out}")
