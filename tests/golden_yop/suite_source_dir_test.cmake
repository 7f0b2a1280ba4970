# Runs cmake/SuiteSourceDir.cmake as a script for folder paths that it must
# accept and paths that it must reject, in the host form and in the Windows
# form. Needs PROJECT_FOLDER.
set(accepted
  "${PROJECT_FOLDER}"
  "/srv/ä/b-c_d.e+f,g:h@i")
set(rejected
  "/a b" "/a\tb" "/a\nb" "/a\rb" "/a'b" "/a\"b" "/a`b" "/a\$b" "/a\\b" "/a|b" "/a&b" "/a<b" "/a>b"
  "/a(b" "/a)b" "/a*b" "/a?b" "/a[b" "/a]b" "/a#b" "/a~b" "/a=b" "/a%b" "/a!b" "/a{b" "/a}b" "/a^b")
set(accepted_windows "Z:\\work\\golden" "C:\\srv\\ä\\b-c_d.e+f,g@i")
set(rejected_windows "Z:\\a b" "Z:\\a'b" "Z:\\a$b" "Z:\\a|b" "Z:\\a&b" "Z:\\a%b" "Z:\\a(b")

# With `windows_form`, `path` is the Windows form beside the project folder itself.
function(configure_with path result_variable output_variable)
  if(ARGN STREQUAL "WINDOWS")
    set(definitions -DSUITE_SOURCE_DIR=${PROJECT_FOLDER} "-DSUITE_SOURCE_DIR_WINDOWS=${path}")
  else()
    set(definitions "-DSUITE_SOURCE_DIR=${path}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DPROJECT_SOURCE_DIR=${PROJECT_FOLDER} ${definitions}
            -P ${PROJECT_FOLDER}/cmake/SuiteSourceDir.cmake
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  set(${result_variable} "${result}" PARENT_SCOPE)
  set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

set(problems "")
foreach(form IN ITEMS HOST WINDOWS)
  if(form STREQUAL "WINDOWS")
    set(form_accepted ${accepted_windows})
    set(form_rejected ${rejected_windows})
  else()
    set(form_accepted ${accepted})
    set(form_rejected ${rejected})
  endif()
  foreach(path IN LISTS form_accepted)
    configure_with("${path}" result output ${form})
    if(NOT result EQUAL 0)
      string(APPEND problems "rejected '${path}':\n${output}\n")
    endif()
  endforeach()
  foreach(path IN LISTS form_rejected)
    configure_with("${path}" result output ${form})
    string(REPLACE "\n" " " output_line "${output}")
    string(REGEX REPLACE " +" " " output_line "${output_line}")
    if(result EQUAL 0)
      string(APPEND problems "accepted '${path}'\n")
    elseif(NOT output_line MATCHES "holds a space, a quote or another shell metacharacter")
      string(APPEND problems "rejected '${path}' without the message:\n${output}\n")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
