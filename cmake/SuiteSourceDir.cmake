# The golden suite's source folder: its golden files and the default tool path
# lie below it. Fixed at build time, never taken from the current directory.
set(SUITE_SOURCE_DIR "${PROJECT_SOURCE_DIR}" CACHE PATH "Project folder whose tool and golden files the suite tests")
get_filename_component(SUITE_SOURCE_DIR "${SUITE_SOURCE_DIR}" ABSOLUTE)

# The settings file and the pipeline scripts embed the folder unquoted, so a
# character that a shell would interpret must not appear in it.
if(SUITE_SOURCE_DIR MATCHES "[] \t\n\"'`$\\\\|&;<>()*?[#~=%!{}^]")
  message(FATAL_ERROR "SUITE_SOURCE_DIR '${SUITE_SOURCE_DIR}' holds a space, a quote or another shell "
                      "metacharacter; the suite embeds it unquoted in shell commands. Move the folder or "
                      "configure SUITE_SOURCE_DIR with a plain path.")
endif()
