# The settings file and the pipeline scripts embed the folder unquoted, so a
# character that a shell would interpret, or that a JSON string cannot hold
# as it is, must not appear in it.
function(check_suite_source_dir path)
  if(path MATCHES "[] \t\r\n\"'`$\\\\|&;<>()*?[#~=%!{}^]")
    message(FATAL_ERROR "SUITE_SOURCE_DIR '${path}' holds a space, a quote or another shell "
                        "metacharacter; the suite embeds it unquoted in shell commands. Move the folder or "
                        "configure SUITE_SOURCE_DIR with a plain path.")
  endif()
endfunction()

# The golden suite's source folder: its golden files and the default tool path
# lie below it. Fixed at build time, never taken from the current directory.
# A value given on the command line is checked as given too: making it an
# absolute path turns a backslash into a separator, which would quietly name
# another folder.
if(DEFINED CACHE{SUITE_SOURCE_DIR})
  check_suite_source_dir("$CACHE{SUITE_SOURCE_DIR}")
endif()
set(SUITE_SOURCE_DIR "${PROJECT_SOURCE_DIR}" CACHE PATH "Project folder whose tool and golden files the suite tests")
get_filename_component(SUITE_SOURCE_DIR "${SUITE_SOURCE_DIR}" ABSOLUTE)
check_suite_source_dir("${SUITE_SOURCE_DIR}")
