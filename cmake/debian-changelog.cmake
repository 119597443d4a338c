# Writes the Debian form of CHANGELOG.md, so that the package's changelog
# is made from the one the project keeps and cannot drift from it.
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=localip
#         -DMAINTAINER="Name <address>" -P debian-changelog.cmake
# Each "## VERSION - YYYY-MM-DD" heading starts an entry, each "- " line a
# change, and lines indented under it continue that change.

# The day of the week of a date, as Debian's date form names it
# (Zeller's congruence).
function(weekday year month day result)
  if(month LESS 3)
    math(EXPR month "${month} + 12")
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR index "(${day} + (13 * (${month} + 1)) / 5 + ${year} + ${year} / 4 - ${year} / 100 + ${year} / 400) % 7")
  set(names Sat Sun Mon Tue Wed Thu Fri)
  list(GET names ${index} name)
  set(${result} ${name} PARENT_SCOPE)
endfunction()

function(entry_trailer date result)
  string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" matched "${date}")
  if(NOT matched)
    message(FATAL_ERROR "${INPUT}: the date '${date}' is not YYYY-MM-DD")
  endif()
  set(year ${CMAKE_MATCH_1})
  set(month_number ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  math(EXPR month "${month_number}")
  math(EXPR day_number "${day}")
  weekday(${year} ${month} ${day_number} name)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR month_index "${month} - 1")
  list(GET months ${month_index} month_name)
  set(${result} " -- ${MAINTAINER}  ${name}, ${day} ${month_name} ${year} 00:00:00 +0000"
      PARENT_SCOPE)
endfunction()

file(STRINGS "${INPUT}" lines ENCODING UTF-8)
set(text "")
set(trailer "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([^ ]+) - (.+)$")
    if(trailer)
      string(APPEND text "\n${trailer}\n\n")
    endif()
    entry_trailer("${CMAKE_MATCH_2}" trailer)
    string(APPEND text "${PACKAGE} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
  elseif(NOT trailer)
    # The file's own title and preface come before the first entry.
  elseif(line MATCHES "^- (.*)$")
    string(APPEND text "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  +(.*)$")
    string(APPEND text "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(NOT trailer)
  message(FATAL_ERROR "${INPUT}: no entry")
endif()
string(APPEND text "\n${trailer}\n")
file(WRITE "${OUTPUT}" "${text}")
