# The result of one GoogleTest test in the XML report of a Windows test program run under wine:
#   cmake -DREPORT=FILE.xml -DSUITE=Suite -DCASE=Test -DPROGRAM=win.PROGRAM -P case_result.cmake
# Passed: prints "passed"; skipped: prints "skipped: " and GoogleTest's reason first (CTest's
# SKIP_REGULAR_EXPRESSION); failed, not run or missing from the report: fails with what the report says.

if(NOT EXISTS "${REPORT}")
  message(FATAL_ERROR "no report ${REPORT}: ${PROGRAM} did not finish (see its own output)")
endif()
file(READ "${REPORT}" report)
string(REGEX MATCH "<testcase name=\"${CASE}\"[^>]*classname=\"${SUITE}\"[^>]*>" tag "${report}")
if(NOT tag)
  message(FATAL_ERROR "${SUITE}.${CASE} is not in the report ${REPORT}: ${PROGRAM} did not run it")
endif()
# The test's element: the tag alone when it closes itself, else everything up to its end tag.
set(element "${tag}")
if(NOT tag MATCHES "/>$")
  string(FIND "${report}" "${tag}" start)
  string(SUBSTRING "${report}" ${start} -1 rest)
  string(FIND "${rest}" "</testcase>" end)
  string(SUBSTRING "${rest}" 0 ${end} element)
endif()

if(element MATCHES "<failure")
  message(FATAL_ERROR "${SUITE}.${CASE} failed under wine:\n${element}")
elseif(tag MATCHES "result=\"skipped\"")
  set(reason "")
  if(element MATCHES "<skipped message=\"([^\"]*)\"")
    string(REPLACE "&#x0A;" " " reason "${CMAKE_MATCH_1}")
  endif()
  message("skipped: ${reason}")
elseif(tag MATCHES "status=\"run\"" AND tag MATCHES "result=\"completed\"")
  message("passed")
else()
  message(FATAL_ERROR "${SUITE}.${CASE} did not run: ${tag}")
endif()
