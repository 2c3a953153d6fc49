# The test programs of the Windows build, run under wine (tools/windows/run_tests.sh) through the cross
# build's emulator (tools/windows/wine_run.sh), headless with SDL's dummy video driver. Included by
# tests/CMakeLists.txt instead of its own list when building for Windows.

# The shared test programs use a few POSIX calls: on Windows they come from posix_compat.*, forced in.
target_sources(testkit PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/win/posix_compat.cpp)
target_include_directories(testkit PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/win/include)
target_compile_options(testkit PUBLIC -include ${CMAKE_CURRENT_SOURCE_DIR}/win/posix_compat.h)
target_link_libraries(testkit PUBLIC psapi)

# Programs that test Linux things only: the atlas tool and the icon theme (tools run as Linux processes),
# the start-up of the Linux game (fork and exec), and the level solver, measures and generator, which make
# the collections on the Linux machine that packs the game (test_collections still replays and measures
# every shipped level under wine). The Windows start-up failures are tested with the real exe in tests/winexe/.
set(LADORIX_WIN_NOT_BUILT test_atlas test_icon test_startup test_solver test_measures test_generator)

# Tests left out under wine, by program, each for a reason that has no Windows meaning; their Windows
# counterparts are in win/test_platform_win32.cpp and win/test_save_win32.cpp.
#  test_file: pipes and sockets in folders, /dev files, fork with an alarm (Windows: CON, NUL, COM1,
#    named pipes, device paths, folders and the size limit in PlatformWin32.*).
set(LADORIX_WIN_FILTER_test_file "-FileTest.OnlyRegularFilesUpToTheLimitOpen")
#  test_file_save: permission bits, the umask, symbolic links to names, the file size limit signal,
#    other users and groups, sticky folders (all POSIX); the failure of every step of a save runs as it is.
#    (Windows: the read-only attribute, a file held open by another program, hard links, attributes kept.)
set(LADORIX_WIN_FILTER_test_file_save "SaveTest.EveryFailedStepLeavesTheOldOrTheNewFileWhole")

#  test_textfit: the checkout's font is compared with the Debian package's file through sha256sum, a
#    command of the Linux machine that packs the game.
set(LADORIX_WIN_FILTER_test_textfit "-TextFitFont.TheCheckoutFontIsTheDebianFile")

# The kit's watchdog takes only a screen that waits with nothing queued for stuck, however slowly wine runs.
set(LADORIX_WIN_TEST_ENV "${LADORIX_TEST_ENV}")

# Each program runs as one test, its tests one after another in one wine process: a wine process costs
# about a second to start on a busy machine, and a few exits in a thousand did not end (see README). It
# writes GoogleTest's XML report, and each of its tests is a CTest test of its own that reads its result
# there (win/cases.cmake, when CTest starts): a skipped test is reported as skipped, a failed one by name.
# Without wine every program is listed as skipped.
# COST: the programs that take longest under wine (seconds on a busy two-core machine) start first, even in
# a fresh build folder, which has no timings of an earlier run for CTest to go by.
set(LADORIX_WIN_COST_test_storm_modes 40)
set(LADORIX_WIN_COST_test_storm 35)
set(LADORIX_WIN_COST_test_file_roundtrip 25)
set(LADORIX_WIN_COST_test_edit_dialogs 15)
set(LADORIX_WIN_COST_test_edit_session 5)
set(LADORIX_WIN_COST_test_kept 15)
# The crash tests start a wine process for every step of every save they end.
set(LADORIX_WIN_COST_test_save_win32 20)
set(LADORIX_WIN_COST_test_file_crash 10)
ladorix_missing_programs(LADORIX_WIN_MISSING wine)
set(LADORIX_WIN_REPORTS ${CMAKE_CURRENT_BINARY_DIR}/wine-reports)
file(MAKE_DIRECTORY ${LADORIX_WIN_REPORTS})
foreach(source ${LADORIX_TEST_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/win/test_platform_win32.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/win/test_save_win32.cpp)
  get_filename_component(name ${source} NAME_WE)
  if(name IN_LIST LADORIX_WIN_NOT_BUILT)
    continue()
  endif()
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE testkit ladorix_solver GTest::gtest GTest::gtest_main)
  set(filter "*")
  if(DEFINED LADORIX_WIN_FILTER_${name})
    set(filter "${LADORIX_WIN_FILTER_${name}}")
  endif()
  if(LADORIX_WIN_MISSING)
    ladorix_skipped_test(win.${name} "${LADORIX_WIN_MISSING} not found" wine)
    continue()
  endif()
  set(cost 0)
  if(DEFINED LADORIX_WIN_COST_${name})
    set(cost ${LADORIX_WIN_COST_${name}})
  endif()
  add_test(NAME win.${name} COMMAND ${name} --gtest_filter=${filter} --gtest_output=xml:wine-reports/${name}.xml
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(win.${name} PROPERTIES TIMEOUT 1500 ENVIRONMENT "${LADORIX_WIN_TEST_ENV}" LABELS wine
    FIXTURES_SETUP win.${name} COST ${cost})
  list(APPEND LADORIX_WIN_PROGRAMS "${name}|$<TARGET_FILE:${name}>|${filter}")
endforeach()
if(LADORIX_WIN_PROGRAMS)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/wine_cases.cmake CONTENT
"set(LADORIX_CASES_PROGRAMS \"${LADORIX_WIN_PROGRAMS}\")
set(LADORIX_CASES_DIR \"${CMAKE_CURRENT_BINARY_DIR}\")
set(LADORIX_CASES_REPORTS \"${LADORIX_WIN_REPORTS}\")
set(LADORIX_CASES_EMULATOR \"${CMAKE_CROSSCOMPILING_EMULATOR}\")
set(LADORIX_CASES_CMAKE \"${CMAKE_COMMAND}\")
set(LADORIX_CASES_LISTER \"${CMAKE_CURRENT_SOURCE_DIR}/win/list_tests.sh\")
set(LADORIX_CASES_RESULT \"${CMAKE_CURRENT_SOURCE_DIR}/win/case_result.cmake\")
include(\"${CMAKE_CURRENT_SOURCE_DIR}/win/cases.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/wine_cases.cmake)
endif()

# The game from the zip in a real window under wine, Xvfb and openbox (tests/winexe/); without one of
# those tools it is listed as skipped, with the reason.
ladorix_missing_programs(missing wine wineserver Xvfb xdotool xdpyinfo import compare identify wmctrl openbox python3)
ladorix_script_tests(winexe ${CMAKE_CURRENT_SOURCE_DIR}/winexe winexe "${missing}"
  ${PROJECT_BINARY_DIR}/ladorix-win64.zip ${PROJECT_SOURCE_DIR})
