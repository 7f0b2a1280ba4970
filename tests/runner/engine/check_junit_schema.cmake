# Runs SUITE (through EMULATOR, a command whose words are separated by "|",
# when given) for its JUnit report, with every case and its output, into the
# file REPORT, and has XMLLINT check the report against SCHEMA. Fails with
# xmllint's words.
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TEST_ALLOW_UNSTABLE=1
                        ${emulator} ${SUITE} -Z unstable-options --format junit --show-output --test-threads 2
                OUTPUT_FILE ${REPORT} RESULT_VARIABLE status)
if(NOT status EQUAL 101)
  message(FATAL_ERROR "the suite ended with status ${status}, not 101 (one case fails)")
endif()
execute_process(COMMAND ${XMLLINT} --noout --schema ${SCHEMA} ${REPORT}
                ERROR_VARIABLE problems RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "xmllint rejects ${REPORT}:\n${problems}")
endif()
