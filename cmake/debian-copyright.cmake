# Writes the package's copyright file in Debian's machine-readable form,
# made from the project's LICENSE, so that the two cannot drift.
#   cmake -DINPUT=LICENSE -DOUTPUT=copyright -DPACKAGE=localip
#         -P debian-copyright.cmake
# LICENSE is the MIT licence: a title, the copyright line, then the terms;
# Debian calls this licence Expat.
file(READ "${INPUT}" licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)\n" matched "${licence}")
if(NOT matched)
  message(FATAL_ERROR "${INPUT}: no copyright line")
endif()
set(holders "${CMAKE_MATCH_1}")
string(FIND "${licence}" "${matched}" start)
string(LENGTH "${matched}" length)
math(EXPR start "${start} + ${length}")
string(SUBSTRING "${licence}" ${start} -1 terms)
string(STRIP "${terms}" terms)
# Each line indented by one blank; an empty line is a lone full stop.
string(REPLACE "\n" "\n " terms " ${terms}")
string(REPLACE "\n \n" "\n .\n" terms "${terms}")
file(WRITE "${OUTPUT}" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PACKAGE}

Files: *
Copyright: ${holders}
License: Expat

License: Expat
${terms}
")
