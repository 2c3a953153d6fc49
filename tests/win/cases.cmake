# Run by CTest as it starts (a TEST_INCLUDE_FILES script of the Windows build; windows_tests.cmake sets
# LADORIX_CASES_PROGRAMS, one "NAME|EXE|FILTER" a program, and the other LADORIX_CASES_* variables before
# including it): lists the GoogleTest tests of each Windows test program under wine, once for each build of
# the program, and adds one CTest test for each. The program itself runs all of them in one wine process
# (win.NAME, which writes GoogleTest's XML report); each test's own CTest test then reads its result there,
# so that a test that GoogleTest skipped is reported as skipped and a failure under the test's own name,
# without a wine process for every test.

if(NOT DEFINED ENV{WINEPREFIX})
  # Without a wine prefix (tools/windows/run_tests.sh makes one) the programs can be neither listed nor run.
  return()
endif()

# The programs built since their tests were last listed are listed again, side by side.
set(stale "")
foreach(program IN LISTS LADORIX_CASES_PROGRAMS)
  string(REPLACE "|" ";" fields "${program}")
  list(GET fields 0 name)
  list(GET fields 1 exe)
  set(listed "${LADORIX_CASES_REPORTS}/${name}.list")
  if(EXISTS "${exe}" AND (NOT EXISTS "${listed}" OR "${exe}" IS_NEWER_THAN "${listed}"))
    list(APPEND stale ${fields})
  endif()
endforeach()
if(stale)
  execute_process(COMMAND bash "${LADORIX_CASES_LISTER}" "${LADORIX_CASES_EMULATOR}" "${LADORIX_CASES_REPORTS}"
    ${stale} WORKING_DIRECTORY "${LADORIX_CASES_DIR}")
endif()

foreach(program IN LISTS LADORIX_CASES_PROGRAMS)
  string(REPLACE "|" ";" fields "${program}")
  list(GET fields 0 name)
  if(EXISTS "${LADORIX_CASES_REPORTS}/${name}.failed")
    # Shown as a failing test of its own, with wine's output.
    file(READ "${LADORIX_CASES_REPORTS}/${name}.failed" output)
    string(REPLACE "\n" " | " output "${output}")
    add_test(win.${name}.list "${LADORIX_CASES_CMAKE}" -E echo "could not list the tests: ${output}")
    set_tests_properties(win.${name}.list PROPERTIES WILL_FAIL TRUE LABELS wine)
  elseif(EXISTS "${LADORIX_CASES_REPORTS}/${name}.list")
    # GoogleTest's list: "Suite." lines, each followed by its "  Test" lines (with "  # GetParam() = ..."
    # after a parameterised one).
    file(STRINGS "${LADORIX_CASES_REPORTS}/${name}.list" lines)
    set(suite "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([A-Za-z0-9_/]+)\\.( +#.*)?$")
        set(suite "${CMAKE_MATCH_1}")
      elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)( +#.*)?$")
        set(test win.${name}.${suite}.${CMAKE_MATCH_1})
        add_test(${test} "${LADORIX_CASES_CMAKE}" -DREPORT=${LADORIX_CASES_REPORTS}/${name}.xml -DSUITE=${suite}
          -DCASE=${CMAKE_MATCH_1} -DPROGRAM=win.${name} -P "${LADORIX_CASES_RESULT}")
        set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED win.${name}
          SKIP_REGULAR_EXPRESSION "^skipped: " LABELS wine TIMEOUT 60)
      endif()
    endforeach()
  endif()
endforeach()
