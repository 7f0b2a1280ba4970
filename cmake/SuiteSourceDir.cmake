# The settings file and the pipeline scripts embed the folder unquoted, so a
# character that a shell would interpret, or that a JSON string cannot hold
# as it is, must not appear in it. In the Windows form of a folder (WINDOWS)
# the backslash is the separator and a drive letter leads, so both are allowed
# there.
function(check_suite_source_dir path)
  if(ARGN STREQUAL "WINDOWS")
    set(metacharacter "[] \t\r\n\"'`$|&;<>()*?[#~=%!{}^]")
  else()
    set(metacharacter "[] \t\r\n\"'`$\\\\|&;<>()*?[#~=%!{}^]")
  endif()
  if(path MATCHES "${metacharacter}")
    message(FATAL_ERROR "SUITE_SOURCE_DIR '${path}' holds a space, a quote or another shell "
                        "metacharacter; the suite embeds it unquoted in shell commands. Move the folder or "
                        "configure SUITE_SOURCE_DIR with a plain path.")
  endif()
endfunction()

# Sets `out` to the Windows form of the host folder `path`, as the Windows
# build's executables see it: on a Linux host the path that wine maps it to
# (what winepath -w gives, a Z: drive path), on a Windows host the native form.
# Wine's first start in a new prefix can fail on its own (its server may end
# just as the program connects); the folder then takes the form that every
# prefix wine creates gives it, the Z: drive that maps the root folder.
function(suite_windows_form out path)
  if(CMAKE_HOST_WIN32)
    file(TO_NATIVE_PATH "${path}" windows_form)
  else()
    execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} winepath -w "${path}"
                    OUTPUT_VARIABLE windows_form OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_VARIABLE wine_error ERROR_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT windows_form MATCHES "^[A-Za-z]:\\\\")
      string(REPLACE "/" "\\" windows_form "Z:${path}")
      message(WARNING "winepath -w '${path}' gave no Windows form of the path (status ${result}: "
                      "${wine_error}); using wine's default mapping, ${windows_form}")
    endif()
  endif()
  set(${out} "${windows_form}" PARENT_SCOPE)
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

# The same folder as the Windows build's executables name it.
if(WIN32 AND NOT DEFINED CACHE{SUITE_SOURCE_DIR_WINDOWS})
  suite_windows_form(windows_form "${SUITE_SOURCE_DIR}")
  set(SUITE_SOURCE_DIR_WINDOWS "${windows_form}" CACHE STRING "SUITE_SOURCE_DIR as the Windows executables see it")
endif()
if(DEFINED CACHE{SUITE_SOURCE_DIR_WINDOWS})
  check_suite_source_dir("$CACHE{SUITE_SOURCE_DIR_WINDOWS}" WINDOWS)
endif()
