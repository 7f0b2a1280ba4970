# Runs cmake/SuiteSourceDir.cmake as a script for folder paths that it must
# accept and paths that it must reject. Needs PROJECT_FOLDER.
set(accepted
  "${PROJECT_FOLDER}"
  "/srv/ä/b-c_d.e+f,g:h@i")
set(rejected
  "/a b" "/a\tb" "/a\nb" "/a\rb" "/a'b" "/a\"b" "/a`b" "/a\$b" "/a\\b" "/a|b" "/a&b" "/a<b" "/a>b"
  "/a(b" "/a)b" "/a*b" "/a?b" "/a[b" "/a]b" "/a#b" "/a~b" "/a=b" "/a%b" "/a!b" "/a{b" "/a}b" "/a^b")

function(configure_with path result_variable output_variable)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DPROJECT_SOURCE_DIR=${PROJECT_FOLDER} -DSUITE_SOURCE_DIR=${path}
            -P ${PROJECT_FOLDER}/cmake/SuiteSourceDir.cmake
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  set(${result_variable} "${result}" PARENT_SCOPE)
  set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

set(problems "")
foreach(path IN LISTS accepted)
  configure_with("${path}" result output)
  if(NOT result EQUAL 0)
    string(APPEND problems "rejected '${path}':\n${output}\n")
  endif()
endforeach()
foreach(path IN LISTS rejected)
  configure_with("${path}" result output)
  string(REPLACE "\n" " " output_line "${output}")
  string(REGEX REPLACE " +" " " output_line "${output_line}")
  if(result EQUAL 0)
    string(APPEND problems "accepted '${path}'\n")
  elseif(NOT output_line MATCHES "holds a space, a quote or another shell metacharacter")
    string(APPEND problems "rejected '${path}' without the message:\n${output}\n")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
