# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DIN=PAGE -DOUT=FILE -DCHANGELOG=debian/changelog -P man_date.cmake
# Writes PAGE with the date of its .TH line set to the date of the
# changelog's newest entry (YYYY-MM-DD).
file(STRINGS ${CHANGELOG} trailer REGEX "^ -- .*  [A-Z][a-z][a-z], " LIMIT_COUNT 1)
if(NOT trailer MATCHES ", ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${CHANGELOG}: no dated entry")
endif()
set(day ${CMAKE_MATCH_1})
set(month_name ${CMAKE_MATCH_2})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${month_name} month)
math(EXPR month "${month} + 1")
if(month LESS 10)
  set(month 0${month})
endif()
if(day LESS 10 AND NOT day MATCHES "^0")
  set(day 0${day})
endif()
file(READ ${IN} text)
string(REGEX REPLACE "(\n|^)(\\.TH [^ ]+ [^ ]+ )\"[^\"]*\"" "\\1\\2\"${year}-${month}-${day}\"" text "${text}")
file(WRITE ${OUT} "${text}")
