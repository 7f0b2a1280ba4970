# Runs SUITE through EMULATOR (a command whose words are separated by "|")
# and compares its standard output, with the run time masked, with the file
# EXPECTED. Fails with both texts when they differ.
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${SUITE} --test-threads 1
                OUTPUT_VARIABLE report RESULT_VARIABLE status)
string(REGEX REPLACE "finished in [0-9]+\\.[0-9]+s" "finished in T.TTs" masked "${report}")
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0 OR NOT masked STREQUAL expected)
  message(FATAL_ERROR "status ${status}; report:\n${masked}\nexpected:\n${expected}")
endif()
