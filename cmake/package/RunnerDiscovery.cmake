# runner_discover_cases: registers every case of a suite executable with CTest.
#
#   runner_discover_cases(<target>
#     [EXTRA_ARGS <arg>...]           arguments put before "--exact -- NAME" in every case's command
#     [WORKING_DIRECTORY <dir>]       where the listing and the cases run (default: the current binary dir)
#     [TEST_PREFIX <text>]            put before every case name to make the CTest name
#     [TEST_SUFFIX <text>]            put after every case name to make the CTest name
#     [PROPERTIES <name> <value>...]  test properties for every case, e.g. TIMEOUT 60 LABELS golden
#     [DISCOVERY_TIMEOUT <seconds>]   how long the listing may take (default 60)
#     [DISCOVERY_MODE POST_BUILD|PRE_TEST])
#
# The suite's listing ("--list --format terse", one "NAME: test" or "NAME: benchmark" line per
# case) becomes one CTest test per case that runs "SUITE EXTRA_ARGS --exact -- NAME": --exact
# selects the whole name only, and "--" keeps a name that begins with "-" from being read as an
# option. The suite's exit status decides: 0 passes, anything else fails. Cases that
# "--list --ignored" lists are registered disabled. A run that reports zero cases (the name no
# longer selects anything) fails instead of passing with nothing run.
#
# POST_BUILD (the default, or the value of RUNNER_DISCOVERY_MODE) lists the cases right after
# the executable is linked; a failing listing fails the build. PRE_TEST lists them when ctest
# starts and the executable is newer than the last listing; a failing listing shows up as a
# failing test named <target>_DISCOVERY_FAILED. Either way the listing runs through the
# target's CROSSCOMPILING_EMULATOR (initialised from CMAKE_CROSSCOMPILING_EMULATOR) when it has
# one, and so do the registered commands. An imported executable can only use PRE_TEST.
include_guard(GLOBAL)

include("${CMAKE_CURRENT_LIST_DIR}/RunnerCaseRegistration.cmake")

function(runner_discover_cases target)
  cmake_parse_arguments(PARSE_ARGV 1 arg ""
    "WORKING_DIRECTORY;TEST_PREFIX;TEST_SUFFIX;DISCOVERY_TIMEOUT;DISCOVERY_MODE"
    "EXTRA_ARGS;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "runner_discover_cases: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET "${target}")
    message(FATAL_ERROR "runner_discover_cases: '${target}' is not a target")
  endif()
  get_target_property(target_type "${target}" TYPE)
  if(NOT target_type STREQUAL "EXECUTABLE")
    message(FATAL_ERROR "runner_discover_cases: '${target}' is not an executable")
  endif()

  if(NOT arg_DISCOVERY_MODE)
    if(RUNNER_DISCOVERY_MODE)
      set(arg_DISCOVERY_MODE "${RUNNER_DISCOVERY_MODE}")
    else()
      set(arg_DISCOVERY_MODE POST_BUILD)
    endif()
  endif()
  if(NOT arg_DISCOVERY_MODE MATCHES "^(POST_BUILD|PRE_TEST)$")
    message(FATAL_ERROR "runner_discover_cases: DISCOVERY_MODE must be POST_BUILD or PRE_TEST, "
                        "not '${arg_DISCOVERY_MODE}'")
  endif()
  get_target_property(imported "${target}" IMPORTED)
  if(imported AND arg_DISCOVERY_MODE STREQUAL "POST_BUILD")
    message(FATAL_ERROR "runner_discover_cases: '${target}' is imported and never built here, so "
                        "its cases can only be listed with DISCOVERY_MODE PRE_TEST")
  endif()

  # Listing a suite built with sanitizers or run through an emulator on a busy machine can take
  # far longer than listing it natively.
  if(NOT DEFINED arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 60)
  endif()
  if(NOT arg_DISCOVERY_TIMEOUT MATCHES "^[0-9]*\\.?[0-9]+$" OR arg_DISCOVERY_TIMEOUT EQUAL 0)
    message(FATAL_ERROR "runner_discover_cases: DISCOVERY_TIMEOUT must be a positive number of "
                        "seconds, not '${arg_DISCOVERY_TIMEOUT}'")
  endif()
  _runner_require_property_pairs(runner_discover_cases arg_PROPERTIES)
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()

  # Several calls for one target (say with different prefixes) each get their own files.
  _runner_count_call(call_count TARGET "${target}" PROPERTY RUNNER_DISCOVERY_CALLS)
  set(RUNNER_DISCOVERY_TARGET "${target}")
  set(RUNNER_DISCOVERY_COMMAND_PREFIX "")
  set(RUNNER_DISCOVERY_EXTRA_ARGS "${arg_EXTRA_ARGS}")
  set(RUNNER_DISCOVERY_WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}")
  set(RUNNER_DISCOVERY_TEST_PREFIX "${arg_TEST_PREFIX}")
  set(RUNNER_DISCOVERY_TEST_SUFFIX "${arg_TEST_SUFFIX}")
  set(RUNNER_DISCOVERY_PROPERTIES "${arg_PROPERTIES}")
  set(RUNNER_DISCOVERY_TIMEOUT "${arg_DISCOVERY_TIMEOUT}")
  if(arg_DISCOVERY_MODE STREQUAL "POST_BUILD")
    set(list_when POST_BUILD)
  else()
    set(list_when CHANGED)
  endif()
  _runner_register_listed_cases(
    TARGET "${target}"
    FILES "${CMAKE_CURRENT_BINARY_DIR}/${target}_cases_${call_count}"
    LIST_WHEN ${list_when}
    PLACEHOLDER "${target}_NOT_BUILT"
    NOT_BUILT_MESSAGE "${target} has not been built yet (or not in this configuration), so its cases are unknown"
    NO_SETTINGS_MESSAGE "${target} has no settings for the configuration given to ctest (-C)")
endfunction()
