# The time that a package made from this source carries, in seconds since
# 1970-01-01 00:00 UTC:
#
#   fl2_source_date(CHANGELOG OUT)
#
# sets OUT to SOURCE_DATE_EPOCH when the environment has it (as
# reproducible-builds.org defines it: a decimal number of seconds), else to
# the time of the latest entry of CHANGELOG (CHANGELOG.md), "## VERSION -
# YYYY-MM-DD" (midnight UTC) or "## VERSION - YYYY-MM-DD HH:MM" (UTC), the
# same time that the Debian changelog gives that entry. Never the clock: the
# source alone decides, so two builds of one commit agree, from a clone or
# from a release tarball, whenever and wherever they run.
include_guard(GLOBAL)

# Days from 1970-01-01 to the date Y-M-D of the proleptic Gregorian calendar.
function(fl2_days_from_civil y m d out)
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR mp "${m} + 9")
  else()
    math(EXPR mp "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

function(fl2_source_date changelog out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
      message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds, not \"$ENV{SOURCE_DATE_EPOCH}\"")
    endif()
    set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  file(STRINGS "${changelog}" headings REGEX "^## ")
  if(NOT headings)
    message(FATAL_ERROR "${changelog}: no \"## VERSION - YYYY-MM-DD\" section to date the package by")
  endif()
  list(GET headings 0 latest)
  if(NOT latest MATCHES "^## [0-9][^ ]* - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])( ([0-2][0-9]):([0-5][0-9]))?$")
    message(FATAL_ERROR "${changelog}: a section heading must read \"## VERSION - YYYY-MM-DD [HH:MM]\": ${latest}")
  endif()
  set(hour 0)
  set(minute 0)
  if(CMAKE_MATCH_4)
    math(EXPR hour "1${CMAKE_MATCH_5} - 100")
    math(EXPR minute "1${CMAKE_MATCH_6} - 100")
  endif()
  # Leading zeros are not octal to math(), but strip them all the same.
  math(EXPR m "1${CMAKE_MATCH_2} - 100")
  math(EXPR d "1${CMAKE_MATCH_3} - 100")
  fl2_days_from_civil(${CMAKE_MATCH_1} ${m} ${d} days)
  math(EXPR seconds "${days} * 86400 + ${hour} * 3600 + ${minute} * 60")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()
