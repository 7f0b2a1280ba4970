# Lists the cases of a suite executable and writes the CTest script that registers one test
# per case (see RunnerCaseRegistration.cmake). After a build it runs as
#   cmake -DRUNNER_DISCOVERY_PARAMS=<settings file> -P RunnerDiscoveryScript.cmake
# and fails when the listing fails; ctest includes it instead when the cases are listed just
# before the tests run, and then calls runner_discovery_write_cases itself.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

# Quotes `value` as a bracket argument whose closing bracket occurs nowhere inside it, so that
# any text (";", "[", "]", "$", quotes) reaches the generated script unchanged.
function(_runner_bracket_argument out value)
  set(equals "")
  while("${value}]" MATCHES "]${equals}]")
    string(APPEND equals "=")
  endwhile()
  set(${out} "[${equals}[${value}]${equals}]" PARENT_SCOPE)
endfunction()

# CMake lists split on ";", treat "\;" as an escaped separator, and do not split inside square
# brackets, so a case name holding any of these would be cut or merged with its neighbours.
# Listing lines are kept percent-encoded while they travel in lists; "%" goes first so that
# decoding, which handles "%25" last, restores every name exactly.
function(_runner_encode out text)
  string(REPLACE "%" "%25" text "${text}")
  string(REPLACE ";" "%3B" text "${text}")
  string(REPLACE "\\" "%5C" text "${text}")
  string(REPLACE "[" "%5B" text "${text}")
  string(REPLACE "]" "%5D" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(_runner_decode out text)
  string(REPLACE "%5D" "]" text "${text}")
  string(REPLACE "%5B" "[" text "${text}")
  string(REPLACE "%5C" "\\" text "${text}")
  string(REPLACE "%3B" ";" text "${text}")
  string(REPLACE "%25" "%" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Runs the suite's listing with the given arguments and returns the names it lists, encoded
# and marked with a leading "+", in listing order; or an error text.
function(_runner_list_cases out_names out_error)
  set(command ${RUNNER_DISCOVERY_EMULATOR} "${RUNNER_DISCOVERY_EXECUTABLE}" ${ARGN})
  list(JOIN command " " shown_command)
  set(names "")
  set(error "")
  execute_process(
    COMMAND ${command}
    WORKING_DIRECTORY "${RUNNER_DISCOVERY_WORKING_DIRECTORY}"
    TIMEOUT ${RUNNER_DISCOVERY_TIMEOUT}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors)
  if(NOT status STREQUAL "0")
    if(status MATCHES "^[0-9]+$")
      set(status "ended with status ${status}")
    elseif(status MATCHES "timeout")
      set(status "did not end within the discovery timeout of ${RUNNER_DISCOVERY_TIMEOUT} seconds")
    else()
      set(status "ended abnormally (${status})")
    endif()
    string(CONCAT error "listing the cases of ${RUNNER_DISCOVERY_TARGET} failed: '${shown_command}' "
                        "${status}")
    string(STRIP "${errors}" errors)
    string(STRIP "${listing}" listing)
    if(NOT errors STREQUAL "")
      string(APPEND error "\nits standard error:\n${errors}")
    endif()
    if(NOT listing STREQUAL "")
      string(APPEND error "\nits standard output:\n${listing}")
    endif()
  else()
    _runner_encode(encoded "${listing}")
    if(NOT encoded MATCHES "\n$")
      string(APPEND encoded "\n")
    endif()
    # Whole-text replacements keep long listings fast. A name may itself hold ": ", so the kind
    # is what follows the last one of its line; a line that does not end in a kind stays behind.
    string(REGEX REPLACE "[^\n]*: (test|benchmark)\n" "" unexpected "${encoded}")
    string(REGEX MATCH "[^\n]+" unexpected_line "${unexpected}")
    if(NOT unexpected_line STREQUAL "")
      _runner_decode(unexpected_line "${unexpected_line}")
      string(CONCAT error "listing the cases of ${RUNNER_DISCOVERY_TARGET} failed: "
                          "'${shown_command}' printed the line '${unexpected_line}', which is not "
                          "'NAME: test' or 'NAME: benchmark'")
    else()
      # The leading "+" keeps an empty name from vanishing as an empty list element.
      string(REGEX REPLACE "([^\n]*): (test|benchmark)\n" "+\\1;" names "${encoded}")
      string(REPLACE "\n" "" names "${names}")
      string(REGEX REPLACE ";$" "" names "${names}")
    endif()
  endif()
  set(${out_names} "${names}" PARENT_SCOPE)
  set(${out_error} "${error}" PARENT_SCOPE)
endfunction()

# The CTest script of a failed listing: one failing test that shows why, so that ctest cannot
# pass while running none of the suite's cases.
function(_runner_failure_script out error)
  _runner_bracket_argument(test_name "${RUNNER_DISCOVERY_TARGET}_DISCOVERY_FAILED")
  _runner_bracket_argument(cmake_command "${RUNNER_DISCOVERY_CMAKE_COMMAND}")
  _runner_bracket_argument(message_text "${error}")
  set(${out} "add_test(${test_name} ${cmake_command} -E echo ${message_text})
set_tests_properties(${test_name} PROPERTIES WILL_FAIL TRUE)
" PARENT_SCOPE)
endfunction()

# Writes the CTest script for the listed cases (encoded names marked with "+") into `file`, or
# returns an error.
function(_runner_write_cases_script file out_error all_names ignored_names)
  set(target "${RUNNER_DISCOVERY_TARGET}")
  set(prefix "${RUNNER_DISCOVERY_TEST_PREFIX}")
  set(suffix "${RUNNER_DISCOVERY_TEST_SUFFIX}")
  if(prefix STREQUAL "" AND suffix STREQUAL "")
    if("+" IN_LIST all_names)
      set(${out_error} "${target} lists a case with an empty name, which CTest cannot register; give a TEST_PREFIX or TEST_SUFFIX" PARENT_SCOPE)
      return()
    endif()
    # set_tests_properties reads its names up to the first PROPERTIES keyword.
    if("+PROPERTIES" IN_LIST all_names)
      set(${out_error} "${target} lists a case named PROPERTIES, which CTest cannot give test properties; give a TEST_PREFIX or TEST_SUFFIX" PARENT_SCOPE)
      return()
    endif()
  endif()
  set(unique_names "${all_names}")
  list(REMOVE_DUPLICATES unique_names)
  if(NOT unique_names STREQUAL all_names)
    set(seen "")
    foreach(encoded_name IN LISTS all_names)
      if(encoded_name IN_LIST seen)
        string(SUBSTRING "${encoded_name}" 1 -1 name)
        _runner_decode(name "${name}")
        set(${out_error} "${target} lists the case '${name}' more than once" PARENT_SCOPE)
        return()
      endif()
      list(APPEND seen "${encoded_name}")
    endforeach()
  endif()

  # ctest --rerun-failed finds the failed tests again by their numbers, which follow the order
  # of registration: cases registered before keep their order, and new ones come after them.
  set(order_file "${RUNNER_DISCOVERY_CASES_FILE}.order")
  if(EXISTS "${order_file}")
    file(READ "${order_file}" previous)
    if(NOT previous STREQUAL "" AND NOT all_names STREQUAL "")
      set(gone ${previous})
      list(REMOVE_ITEM gone ${all_names})
      set(kept ${previous})
      if(gone)
        list(REMOVE_ITEM kept ${gone})
      endif()
      set(added ${all_names})
      list(REMOVE_ITEM added ${previous})
      set(all_names ${kept} ${added})
    endif()
  endif()
  file(WRITE "${order_file}" "${all_names}")

  set(command "")
  foreach(element IN LISTS RUNNER_DISCOVERY_EMULATOR RUNNER_DISCOVERY_EXECUTABLE
                           RUNNER_DISCOVERY_EXTRA_ARGS)
    _runner_bracket_argument(quoted "${element}")
    string(APPEND command " ${quoted}")
  endforeach()
  string(APPEND command " --exact --")

  _runner_bracket_argument(working_directory "${RUNNER_DISCOVERY_WORKING_DIRECTORY}")
  # A run that selected no case ends with status 0 although nothing ran: these lines of a
  # pretty or terse, a JSON and a JUnit report of zero cases turn that into a failure.
  set(nothing_ran_patterns
    "running 0 tests"
    "\"event\": \"started\", \"test_count\": 0[ ,]"
    " tests=\"0\" skipped=")
  _runner_bracket_argument(nothing_ran "${nothing_ran_patterns}")
  set(properties " WORKING_DIRECTORY ${working_directory} FAIL_REGULAR_EXPRESSION ${nothing_ran}")
  foreach(element IN LISTS RUNNER_DISCOVERY_PROPERTIES)
    _runner_bracket_argument(quoted "${element}")
    string(APPEND properties " ${quoted}")
  endforeach()

  # Appending to one growing variable copies it each time, so the script is written in chunks.
  file(WRITE "${file}" "# Cases of ${target}, written from its listing by runner_discover_cases.\n")
  set(chunk "")
  set(chunk_size 0)
  foreach(encoded_name IN LISTS all_names)
    string(SUBSTRING "${encoded_name}" 1 -1 name)
    if(name MATCHES "%")
      _runner_decode(name "${name}")
    endif()
    set(test_name "${prefix}${name}${suffix}")
    if(test_name MATCHES "]")
      _runner_bracket_argument(quoted_test "${test_name}")
      _runner_bracket_argument(quoted_name "${name}")
    else()
      set(quoted_test "[[${test_name}]]")
      set(quoted_name "[[${name}]]")
    endif()
    string(APPEND chunk "add_test(${quoted_test}${command} ${quoted_name})\n"
                        "set_tests_properties(${quoted_test} PROPERTIES${properties}")
    if(NOT ignored_names STREQUAL "" AND encoded_name IN_LIST ignored_names)
      string(APPEND chunk " DISABLED TRUE")
    endif()
    string(APPEND chunk ")\n")
    math(EXPR chunk_size "${chunk_size} + 1")
    if(chunk_size EQUAL 200)
      file(APPEND "${file}" "${chunk}")
      set(chunk "")
      set(chunk_size 0)
    endif()
  endforeach()
  file(APPEND "${file}" "${chunk}")
  set(${out_error} "" PARENT_SCOPE)
endfunction()

# Lists the cases with the RUNNER_DISCOVERY_* settings in scope and writes the cases file. On
# failure the file registers one failing test instead and `out_error` holds the reason.
function(runner_discovery_write_cases out_error)
  set(error "")
  if(NOT EXISTS "${RUNNER_DISCOVERY_EXECUTABLE}")
    string(CONCAT error "the suite executable ${RUNNER_DISCOVERY_EXECUTABLE} of "
                        "${RUNNER_DISCOVERY_TARGET} does not exist; build it before running its cases")
  endif()
  if(NOT error)
    _runner_list_cases(all_names error --list --format terse)
  endif()
  if(NOT error)
    _runner_list_cases(ignored_names error --list --ignored --format terse)
  endif()
  # Written aside and renamed, so that a ctest reading the cases never sees half of them.
  set(new_cases "${RUNNER_DISCOVERY_CASES_FILE}.new")
  if(NOT error)
    _runner_write_cases_script("${new_cases}" error "${all_names}" "${ignored_names}")
  endif()
  if(error)
    set(error "runner_discover_cases: ${error}")
    _runner_failure_script(script "${error}")
    file(WRITE "${new_cases}" "${script}")
  endif()
  file(RENAME "${new_cases}" "${RUNNER_DISCOVERY_CASES_FILE}")
  set(${out_error} "${error}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED RUNNER_DISCOVERY_PARAMS)
  include("${RUNNER_DISCOVERY_PARAMS}")
  runner_discovery_write_cases(error)
  if(error)
    message(FATAL_ERROR "${error}")
  endif()
endif()

cmake_policy(POP)
