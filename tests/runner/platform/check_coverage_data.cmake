# Runs SUITE, whose case fails, after removing the coverage data under
# OBJECT_DIR, and checks that it ended with 101 and wrote that data again.
file(GLOB_RECURSE stale "${OBJECT_DIR}/*.gcda")
if(stale)
  file(REMOVE ${stale})
endif()
execute_process(COMMAND "${SUITE}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 101)
  message(FATAL_ERROR "the suite ended with ${status}, not 101")
endif()
file(GLOB_RECURSE written "${OBJECT_DIR}/*.gcda")
if(NOT written)
  message(FATAL_ERROR "no coverage data under ${OBJECT_DIR}")
endif()
