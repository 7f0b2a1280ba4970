# runner_add_cli_cases: registers every case folder of a folder with CTest, each run by cli_cases.
#
#   runner_add_cli_cases(<folder>
#     TOOL <path>                     the tool the cases run: a path, a bare name found on the
#                                     search path, or $<TARGET_FILE:target>
#     [TEST_PREFIX <text>]            put before every case name to make the CTest name
#     [PROPERTIES <name> <value>...]  test properties for every case, e.g. TIMEOUT 60 LABELS cli)
#
# <folder> (relative to the current source folder) holds one folder per case. The cases are
# listed when ctest starts ("cli_cases --list"), so a case folder added or removed shows up at
# the next ctest run without configuring or building again. Each test is named after its folder
# and runs "cli_cases --exact -- NAME" through "cmake -E env", which sets CLI_CASES_DIR and
# CLI_CASES_TOOL and unsets GOLDEN_UPDATE: golden files are rewritten only by a run started by
# hand, never by ctest. A folder that cannot be listed shows up as a failing test named
# cli_cases_DISCOVERY_FAILED that says why.
include_guard(GLOBAL)

include("${CMAKE_CURRENT_LIST_DIR}/RunnerDiscoveryScript.cmake")

function(runner_add_cli_cases folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TOOL;TEST_PREFIX" "PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "runner_add_cli_cases: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_TOOL)
    message(FATAL_ERROR "runner_add_cli_cases: TOOL must name the tool the cases in ${folder} run")
  endif()
  if(NOT TARGET runner::cli_cases)
    message(FATAL_ERROR "runner_add_cli_cases: there is no runner::cli_cases (find_package(runner) makes it)")
  endif()
  list(LENGTH arg_PROPERTIES property_items)
  math(EXPR odd "${property_items} % 2")
  if(odd)
    message(FATAL_ERROR "runner_add_cli_cases: PROPERTIES takes pairs of a name and a value")
  endif()
  get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  # Both paths travel as single arguments of CMake lists, which a ";" would cut in two.
  foreach(path IN ITEMS "${folder}" "${arg_TOOL}")
    if(path MATCHES ";")
      message(FATAL_ERROR "runner_add_cli_cases: '${path}' holds a ';', which CMake cannot pass on "
                          "unchanged; move or rename it")
    endif()
  endforeach()

  # Every call gets files of its own.
  get_property(call_count GLOBAL PROPERTY RUNNER_CLI_CASES_CALLS)
  if(NOT call_count)
    set(call_count 0)
  endif()
  math(EXPR call_count "${call_count} + 1")
  set_property(GLOBAL PROPERTY RUNNER_CLI_CASES_CALLS "${call_count}")
  set(base "${CMAKE_CURRENT_BINARY_DIR}/cli_cases_${call_count}")

  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    set(generated_config "-$<CONFIG>")
    set(ctest_config "-\${CTEST_CONFIGURATION_TYPE}")
  else()
    set(generated_config "")
    set(ctest_config "")
  endif()

  # The settings of the listing and of the registered commands, in the form the discovery
  # script reads. The environment goes in front of the emulator: "cmake -E env" starts it.
  set(prefix_command "${CMAKE_COMMAND}" -E env --unset=GOLDEN_UPDATE "CLI_CASES_DIR=${folder}"
                     "CLI_CASES_TOOL=${arg_TOOL}")
  set(settings
    RUNNER_DISCOVERY_TARGET "cli_cases of ${folder}"
    RUNNER_DISCOVERY_EXECUTABLE "$<TARGET_FILE:runner::cli_cases>"
    RUNNER_DISCOVERY_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    RUNNER_DISCOVERY_TEST_PREFIX "${arg_TEST_PREFIX}"
    RUNNER_DISCOVERY_TIMEOUT 60
    RUNNER_DISCOVERY_CASES_FILE "${base}_tests${generated_config}.cmake"
    RUNNER_DISCOVERY_CMAKE_COMMAND "${CMAKE_COMMAND}")
  set(params "")
  while(settings)
    list(POP_FRONT settings name value)
    _runner_bracket_argument(quoted "${value}")
    string(APPEND params "set(${name} ${quoted})\n")
  endwhile()
  foreach(list_setting IN ITEMS EMULATOR PROPERTIES)
    if(list_setting STREQUAL "EMULATOR")
      set(elements ${prefix_command})
    else()
      set(elements ${arg_PROPERTIES})
    endif()
    string(APPEND params "set(RUNNER_DISCOVERY_${list_setting}")
    foreach(element IN LISTS elements)
      _runner_bracket_argument(quoted "${element}")
      string(APPEND params " ${quoted}")
    endforeach()
    string(APPEND params ")\n")
  endforeach()
  # An emulator, when there is one, may be a list of its own; without one it adds nothing.
  string(APPEND params "set(runner_cli_cases_emulator [==[$<TARGET_PROPERTY:runner::cli_cases,CROSSCOMPILING_EMULATOR>]==])\n"
                       "list(APPEND RUNNER_DISCOVERY_EMULATOR \${runner_cli_cases_emulator})\n")
  string(APPEND params "set(RUNNER_DISCOVERY_EXTRA_ARGS)\nset(RUNNER_DISCOVERY_TEST_SUFFIX \"\")\n")
  file(GENERATE OUTPUT "${base}_params${generated_config}.cmake" CONTENT "${params}")

  # When ctest starts: list the cases again and register them.
  set(ctest_params "${base}_params${ctest_config}.cmake")
  set(ctest_cases "${base}_tests${ctest_config}.cmake")
  _runner_bracket_argument(quoted_script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/RunnerDiscoveryScript.cmake")
  _runner_bracket_argument(quoted_cmake "${CMAKE_COMMAND}")
  _runner_bracket_argument(no_settings "cli_cases_${call_count}_NOT_CONFIGURED")
  _runner_bracket_argument(no_settings_message
    "the cases of ${folder} have no settings for the configuration given to ctest (-C)")
  file(WRITE "${base}_include.cmake" "\
if(NOT EXISTS \"${ctest_params}\")
  add_test(${no_settings} ${quoted_cmake} -E echo ${no_settings_message})
  set_tests_properties(${no_settings} PROPERTIES WILL_FAIL TRUE)
else()
  include(${quoted_script})
  include(\"${ctest_params}\")
  runner_discovery_write_cases(runner_cli_cases_error)
  include(\"${ctest_cases}\")
  if(runner_cli_cases_error)
    message(WARNING \"\${runner_cli_cases_error}\")
  endif()
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
