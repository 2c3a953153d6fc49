# Run by CTest as it starts (a TEST_INCLUDE_FILES script of the Windows build; windows_tests.cmake sets the
# LADORIX_CASES_* variables before including it): lists the GoogleTest tests of one Windows test program
# under wine, once for each build of the program, and adds one CTest test for each. The program itself runs
# all of them in one wine process (win.PROGRAM, which writes GoogleTest's XML report); each test's own
# CTest test then reads its result there, so that a test that GoogleTest skipped is reported as skipped
# and a failure is reported under the test's own name, without a wine process for every test.

if(NOT EXISTS "${LADORIX_CASES_EXE}")
  return()
endif()
if(NOT DEFINED ENV{WINEPREFIX})
  # Without a wine prefix (tools/windows/run_tests.sh makes one) the program can be neither listed nor run.
  return()
endif()

if(NOT EXISTS "${LADORIX_CASES_LIST}" OR "${LADORIX_CASES_EXE}" IS_NEWER_THAN "${LADORIX_CASES_LIST}")
  execute_process(
    COMMAND "${LADORIX_CASES_CMAKE}" -E env LADORIX_WINE_TIMEOUT=120
      "${LADORIX_CASES_EMULATOR}" "${LADORIX_CASES_EXE}" --gtest_list_tests "--gtest_filter=${LADORIX_CASES_FILTER}"
    WORKING_DIRECTORY "${LADORIX_CASES_DIR}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    # Shown as a failing test of its own, with wine's output.
    string(REPLACE "\n" " | " listing "${listing}")
    add_test(win.${LADORIX_CASES_NAME}.list "${LADORIX_CASES_CMAKE}" -E echo "could not list the tests: ${listing}")
    set_tests_properties(win.${LADORIX_CASES_NAME}.list PROPERTIES WILL_FAIL TRUE LABELS wine)
    return()
  endif()
  string(REPLACE "\r" "" listing "${listing}")
  file(WRITE "${LADORIX_CASES_LIST}" "${listing}")
endif()

# GoogleTest's list: "Suite." lines, each followed by its "  Test" lines (with "  # GetParam() = ..."
# after a parameterised one).
file(STRINGS "${LADORIX_CASES_LIST}" lines)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)( +#.*)?$")
    set(test win.${LADORIX_CASES_NAME}.${suite}.${CMAKE_MATCH_1})
    add_test(${test} "${LADORIX_CASES_CMAKE}" -DREPORT=${LADORIX_CASES_REPORT} -DSUITE=${suite}
      -DCASE=${CMAKE_MATCH_1} -DPROGRAM=win.${LADORIX_CASES_NAME} -P "${LADORIX_CASES_RESULT}")
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED win.${LADORIX_CASES_NAME}
      SKIP_REGULAR_EXPRESSION "^skipped: " LABELS wine TIMEOUT 60)
  endif()
endforeach()
