# The registration behind runner_discover_cases (RunnerDiscovery.cmake) and runner_add_cli_cases
# (RunnerCliCases.cmake): both list a program's cases and register one CTest test per case
# through RunnerDiscoveryScript.cmake, and differ only in the settings they give it.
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

# Sets `out` to how many times this has been called with the same property: `ARGN` names it as
# get_property and set_property take it (TARGET <target> PROPERTY <name>, GLOBAL PROPERTY <name>).
function(_runner_count_call out)
  get_property(count ${ARGN})
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(${ARGN} "${count}")
  set(${out} "${count}" PARENT_SCOPE)
endfunction()

# Stops the configuration unless the list variable `list_variable` holds pairs of a name and a value.
function(_runner_require_property_pairs caller list_variable)
  list(LENGTH ${list_variable} property_items)
  math(EXPR odd "${property_items} % 2")
  if(odd)
    message(FATAL_ERROR "${caller}: PROPERTIES takes pairs of a name and a value")
  endif()
endfunction()

# _runner_register_listed_cases(
#   TARGET <executable>         listed and run, through its CROSSCOMPILING_EMULATOR when it has one
#   FILES <path prefix>         of this registration's own files
#   LIST_WHEN POST_BUILD|CHANGED|EVERY_TEST
#                               after every link of TARGET; when ctest starts and TARGET or the
#                               settings are newer than the last listing; whenever ctest starts
#   PLACEHOLDER <test name>     the failing test that stands for cases that cannot be known yet
#   NO_SETTINGS_MESSAGE <text>  what it says when ctest's configuration (-C) has no settings
#   [NOT_BUILT_MESSAGE <text>]) what it says before TARGET's first build (POST_BUILD)
#
# The settings of the listing and of the registered commands are the caller's variables
# RUNNER_DISCOVERY_TARGET (what messages call the program), RUNNER_DISCOVERY_COMMAND_PREFIX (put
# before the emulator), RUNNER_DISCOVERY_EXTRA_ARGS, RUNNER_DISCOVERY_WORKING_DIRECTORY,
# RUNNER_DISCOVERY_TEST_PREFIX, RUNNER_DISCOVERY_TEST_SUFFIX, RUNNER_DISCOVERY_PROPERTIES and
# RUNNER_DISCOVERY_TIMEOUT. Read as variables rather than passed as arguments, so that empty
# elements and elements holding ";" reach the script as they are.
function(_runner_register_listed_cases)
  cmake_parse_arguments(PARSE_ARGV 0 arg ""
    "TARGET;FILES;LIST_WHEN;PLACEHOLDER;NO_SETTINGS_MESSAGE;NOT_BUILT_MESSAGE" "")
  set(target "${arg_TARGET}")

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
  set(params_file "${arg_FILES}_params${generated_config}.cmake")
  set(cases_file "${arg_FILES}_tests${generated_config}.cmake")

  # Everything the listing needs, as a script the discovery script includes: generator
  # expressions give the executable's path and emulator per configuration.
  set(target_file "$<TARGET_FILE:${target}>")
  set(params "")
  foreach(setting IN ITEMS TARGET EXTRA_ARGS WORKING_DIRECTORY TEST_PREFIX TEST_SUFFIX PROPERTIES TIMEOUT)
    _runner_append_list_setting(params RUNNER_DISCOVERY_${setting} RUNNER_DISCOVERY_${setting})
  endforeach()
  _runner_append_list_setting(params RUNNER_DISCOVERY_EXECUTABLE target_file)
  _runner_append_list_setting(params RUNNER_DISCOVERY_CASES_FILE cases_file)
  _runner_append_list_setting(params RUNNER_DISCOVERY_CMAKE_COMMAND CMAKE_COMMAND)
  # The command prefix goes in front of the emulator (a "cmake -E env" starts it); an emulator
  # may be a list of its own, and without one it adds nothing.
  _runner_append_list_setting(params RUNNER_DISCOVERY_EMULATOR RUNNER_DISCOVERY_COMMAND_PREFIX)
  _runner_bracket_argument(emulator "$<TARGET_PROPERTY:${target},CROSSCOMPILING_EMULATOR>")
  string(APPEND params "set(runner_discovery_emulator ${emulator})\n"
                       "list(APPEND RUNNER_DISCOVERY_EMULATOR \${runner_discovery_emulator})\n")
  file(GENERATE OUTPUT "${params_file}" CONTENT "${params}")

  # Found beside this file, whichever directory or function scope included it first.
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/RunnerDiscoveryScript.cmake")
  _runner_bracket_argument(quoted_script "${script}")
  _runner_bracket_argument(quoted_cmake "${CMAKE_COMMAND}")
  _runner_bracket_argument(placeholder "${arg_PLACEHOLDER}")
  set(ctest_params "${arg_FILES}_params${ctest_config}.cmake")
  set(ctest_cases "${arg_FILES}_tests${ctest_config}.cmake")
  set(include_file "${arg_FILES}_include.cmake")

  if(arg_LIST_WHEN STREQUAL "POST_BUILD")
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
    _runner_bracket_argument(not_built_message "${arg_NOT_BUILT_MESSAGE}")
    file(WRITE "${include_file}" "\
if(EXISTS \"${ctest_cases}\")
  include(\"${ctest_cases}\")
else()
  add_test(${placeholder} ${quoted_cmake} -E echo ${not_built_message})
  set_tests_properties(${placeholder} PROPERTIES WILL_FAIL TRUE)
endif()
")
  else()
    set(listing "  runner_discovery_write_cases(runner_discovery_error)\n")
    if(arg_LIST_WHEN STREQUAL "CHANGED")
      set(listing "\
  if(NOT EXISTS \"${ctest_cases}\"
     OR \"\${RUNNER_DISCOVERY_EXECUTABLE}\" IS_NEWER_THAN \"${ctest_cases}\"
     OR \"${ctest_params}\" IS_NEWER_THAN \"${ctest_cases}\")
  ${listing}  endif()
")
    endif()
    # A failed listing leaves a placeholder that is shown once and then removed, so that the
    # next ctest run tries again instead of trusting a stale failure. Settings exist for every
    # configuration of the build; ctest of a multi-config build without -C names none of them.
    _runner_bracket_argument(no_settings_message "${arg_NO_SETTINGS_MESSAGE}")
    file(WRITE "${include_file}" "\
if(NOT EXISTS \"${ctest_params}\")
  add_test(${placeholder} ${quoted_cmake} -E echo ${no_settings_message})
  set_tests_properties(${placeholder} PROPERTIES WILL_FAIL TRUE)
else()
  include(${quoted_script})
  include(\"${ctest_params}\")
  set(runner_discovery_error \"\")
${listing}  include(\"${ctest_cases}\")
  if(runner_discovery_error)
    message(WARNING \"\${runner_discovery_error}\")
    file(REMOVE \"${ctest_cases}\")
  endif()
endif()
")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
