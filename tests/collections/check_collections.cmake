# Makes every generated collection again from its record (generate write RECORD OUT MODE) into a fresh
# folder and checks that each comes out the same, byte for byte, as the shipped file in levels/.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${TOOL} write ${SOURCE}/leveltools/collections.txt ${OUT} ${MODE} RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "generate write ${MODE} failed with ${code}")
endif()
file(GLOB made RELATIVE ${OUT} ${OUT}/*.txt)
list(LENGTH made count)
if(count LESS 3)
  message(FATAL_ERROR "only ${count} collections were made: ${made}")
endif()
set(failed 0)
foreach(collection IN LISTS made)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${collection} ${SOURCE}/levels/${collection}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    math(EXPR failed "${failed} + 1")
    message(SEND_ERROR "levels/${collection} is not what the generator makes from leveltools/collections.txt "
                       "(${OUT}/${collection}); make it again with: generate write leveltools/collections.txt levels")
  endif()
endforeach()
message(STATUS "collections made again (${MODE}): ${count}, differing: ${failed}")
