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

include("${CMAKE_CURRENT_LIST_DIR}/RunnerDiscoveryScript.cmake")

# Appends to `out` a set() of `name` to the elements of the list variable `list_variable`, each
# quoted on its own with its ";" escaped, so that an element holding ";" (LABELS "a;b") stays
# one element.
function(_runner_append_list_setting out name list_variable)
  set(text "set(${name}")
  foreach(element IN LISTS ${list_variable})
    string(REPLACE ";" "\\;" element "${element}")
    _runner_bracket_argument(quoted "${element}")
    string(APPEND text " ${quoted}")
  endforeach()
  set(${out} "${${out}}${text})\n" PARENT_SCOPE)
endfunction()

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
  list(LENGTH arg_PROPERTIES property_items)
  math(EXPR odd "${property_items} % 2")
  if(odd)
    message(FATAL_ERROR "runner_discover_cases: PROPERTIES takes pairs of a name and a value")
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()

  # Several calls for one target (say with different prefixes) each get their own files.
  get_property(call_count TARGET "${target}" PROPERTY RUNNER_DISCOVERY_CALLS)
  if(NOT call_count)
    set(call_count 0)
  endif()
  math(EXPR call_count "${call_count} + 1")
  set_property(TARGET "${target}" PROPERTY RUNNER_DISCOVERY_CALLS "${call_count}")
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_cases_${call_count}")

  # Multi-config generators list each configuration's executable into its own file; ctest
  # picks the one of the configuration it tests.
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    set(generated_config "-$<CONFIG>")
    set(ctest_config "-\${CTEST_CONFIGURATION_TYPE}")
  else()
    set(generated_config "")
    set(ctest_config "")
  endif()
  set(params_file "${base}_params${generated_config}.cmake")
  set(cases_file "${base}_tests${generated_config}.cmake")

  # Everything the listing needs, as a script the discovery script includes: generator
  # expressions give the executable's path and emulator per configuration.
  set(target_file "$<TARGET_FILE:${target}>")
  set(emulator "$<TARGET_PROPERTY:${target},CROSSCOMPILING_EMULATOR>")
  set(params "")
  _runner_append_list_setting(params RUNNER_DISCOVERY_TARGET target)
  _runner_append_list_setting(params RUNNER_DISCOVERY_EXECUTABLE target_file)
  _runner_append_list_setting(params RUNNER_DISCOVERY_EMULATOR emulator)
  _runner_append_list_setting(params RUNNER_DISCOVERY_EXTRA_ARGS arg_EXTRA_ARGS)
  _runner_append_list_setting(params RUNNER_DISCOVERY_WORKING_DIRECTORY arg_WORKING_DIRECTORY)
  _runner_append_list_setting(params RUNNER_DISCOVERY_TEST_PREFIX arg_TEST_PREFIX)
  _runner_append_list_setting(params RUNNER_DISCOVERY_TEST_SUFFIX arg_TEST_SUFFIX)
  _runner_append_list_setting(params RUNNER_DISCOVERY_PROPERTIES arg_PROPERTIES)
  _runner_append_list_setting(params RUNNER_DISCOVERY_TIMEOUT arg_DISCOVERY_TIMEOUT)
  _runner_append_list_setting(params RUNNER_DISCOVERY_CASES_FILE cases_file)
  _runner_append_list_setting(params RUNNER_DISCOVERY_CMAKE_COMMAND CMAKE_COMMAND)
  file(GENERATE OUTPUT "${params_file}" CONTENT "${params}")

  # Found beside this file, whichever directory or function scope included it first.
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/RunnerDiscoveryScript.cmake")
  _runner_bracket_argument(quoted_script "${script}")
  _runner_bracket_argument(quoted_cmake "${CMAKE_COMMAND}")
  _runner_bracket_argument(not_built "${target}_NOT_BUILT")
  set(ctest_params "${base}_params${ctest_config}.cmake")
  set(ctest_cases "${base}_tests${ctest_config}.cmake")
  set(include_file "${base}_include.cmake")

  if(arg_DISCOVERY_MODE STREQUAL "POST_BUILD")
    add_custom_command(TARGET "${target}" POST_BUILD
      COMMAND "${CMAKE_COMMAND}" "-DRUNNER_DISCOVERY_PARAMS=${params_file}"
              -P "${script}"
      BYPRODUCTS "${cases_file}"
      COMMENT "Listing the cases of ${target}"
      VERBATIM)
    # The post-build step runs only when the executable is linked again, so the link must also
    # follow the settings (file(GENERATE) rewrites them only when they change) and the script.
    set_property(TARGET "${target}" APPEND PROPERTY LINK_DEPENDS
                 "${params_file}" "${script}")
    # Before the first build there is nothing to include; a failing placeholder says why
    # rather than ctest quietly running none of the suite's cases.
    _runner_bracket_argument(not_built_message
      "${target} has not been built yet (or not in this configuration), so its cases are unknown")
    file(WRITE "${include_file}" "\
if(EXISTS \"${ctest_cases}\")
  include(\"${ctest_cases}\")
else()
  add_test(${not_built} ${quoted_cmake} -E echo ${not_built_message})
  set_tests_properties(${not_built} PROPERTIES WILL_FAIL TRUE)
endif()
")
  else()
    # The listing is repeated when the executable or the settings changed. A failed listing
    # leaves a placeholder that is shown once and then removed, so that the next ctest run
    # tries again instead of trusting a stale failure. Settings exist for every configuration
    # of the build; ctest of a multi-config build without -C names none of them.
    _runner_bracket_argument(no_settings_message
      "${target} has no settings for the configuration given to ctest (-C)")
    file(WRITE "${include_file}" "\
if(NOT EXISTS \"${ctest_params}\")
  add_test(${not_built} ${quoted_cmake} -E echo ${no_settings_message})
  set_tests_properties(${not_built} PROPERTIES WILL_FAIL TRUE)
else()
  include(${quoted_script})
  include(\"${ctest_params}\")
  set(runner_discovery_error \"\")
  if(NOT EXISTS \"${ctest_cases}\"
     OR \"\${RUNNER_DISCOVERY_EXECUTABLE}\" IS_NEWER_THAN \"${ctest_cases}\"
     OR \"${ctest_params}\" IS_NEWER_THAN \"${ctest_cases}\")
    runner_discovery_write_cases(runner_discovery_error)
  endif()
  include(\"${ctest_cases}\")
  if(runner_discovery_error)
    message(WARNING \"\${runner_discovery_error}\")
    file(REMOVE \"${ctest_cases}\")
  endif()
endif()
")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
