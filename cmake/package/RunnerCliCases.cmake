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
# the next ctest run without configuring or building again; cases registered before keep their
# place and new ones come after them, so that ctest --rerun-failed still finds the failed ones by
# number. Each test is named after its folder
# and runs "cli_cases --exact -- NAME" through "cmake -E env", which sets CLI_CASES_DIR and
# CLI_CASES_TOOL and unsets GOLDEN_UPDATE: golden files are rewritten only by a run started by
# hand, never by ctest. A folder that cannot be listed shows up as a failing test named
# cli_cases_DISCOVERY_FAILED that says why.
include_guard(GLOBAL)

include("${CMAKE_CURRENT_LIST_DIR}/RunnerCaseRegistration.cmake")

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
  _runner_require_property_pairs(runner_add_cli_cases arg_PROPERTIES)
  get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  # Both paths travel as single arguments of CMake lists, which a ";" would cut in two.
  foreach(path IN ITEMS "${folder}" "${arg_TOOL}")
    if(path MATCHES ";")
      message(FATAL_ERROR "runner_add_cli_cases: '${path}' holds a ';', which CMake cannot pass on "
                          "unchanged; move or rename it")
    endif()
  endforeach()

  # Every call gets files of its own.
  _runner_count_call(call_count GLOBAL PROPERTY RUNNER_CLI_CASES_CALLS)
  set(RUNNER_DISCOVERY_TARGET "cli_cases of ${folder}")
  set(RUNNER_DISCOVERY_COMMAND_PREFIX "${CMAKE_COMMAND}" -E env --unset=GOLDEN_UPDATE
                                      "CLI_CASES_DIR=${folder}" "CLI_CASES_TOOL=${arg_TOOL}")
  set(RUNNER_DISCOVERY_EXTRA_ARGS "")
  set(RUNNER_DISCOVERY_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  set(RUNNER_DISCOVERY_TEST_PREFIX "${arg_TEST_PREFIX}")
  set(RUNNER_DISCOVERY_TEST_SUFFIX "")
  set(RUNNER_DISCOVERY_PROPERTIES "${arg_PROPERTIES}")
  set(RUNNER_DISCOVERY_TIMEOUT 60)
  # Listed whenever ctest starts: the folder's case folders change without a build.
  _runner_register_listed_cases(
    TARGET runner::cli_cases
    FILES "${CMAKE_CURRENT_BINARY_DIR}/cli_cases_${call_count}"
    LIST_WHEN EVERY_TEST
    PLACEHOLDER "cli_cases_${call_count}_NOT_CONFIGURED"
    NO_SETTINGS_MESSAGE "the cases of ${folder} have no settings for the configuration given to ctest (-C)")
endfunction()
