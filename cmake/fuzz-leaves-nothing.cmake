# Runs a fuzz target for a few inputs with TMPDIR set to an empty folder of its
# own, and fails when anything is left in that folder once the run has ended.
#   cmake -DTARGET=... -DSEEDS=... -DDIR=... -P fuzz-leaves-nothing.cmake
set(temp ${DIR}/temp)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${temp} ${DIR}/corpus)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${temp} ${TARGET} -runs=50 -seed=1 ${DIR}/corpus ${SEEDS}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the run failed (${status}):\n${output}")
endif()
file(GLOB left LIST_DIRECTORIES true ${temp}/* ${temp}/.*)
if(left)
  message(FATAL_ERROR "left behind: ${left}")
endif()
file(REMOVE_RECURSE ${DIR})
