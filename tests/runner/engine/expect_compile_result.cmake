# Compiles one source file for its diagnostics only and checks the outcome.
#   cmake -DCOMPILER=... -DFLAGS=a;b;... -DSOURCE=file -DEXPECT=failure|success
#         [-DFIRST_ERROR=text] [-DOBJECT=file] -P expect_compile_result.cmake
# With EXPECT=failure the first line that reports an error must hold FIRST_ERROR.
# With OBJECT the file is compiled into that object file rather than checked
# for syntax only, for diagnostics that only code generation reports.

if(DEFINED OBJECT)
  set(stage -c -o ${OBJECT})
else()
  set(stage -fsyntax-only)
endif()
execute_process(
  COMMAND ${COMPILER} ${FLAGS} ${stage} -fdiagnostics-color=never ${SOURCE}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)

if(EXPECT STREQUAL "success")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "expected ${SOURCE} to compile, but the compiler said:\n${output}")
  endif()
  return()
endif()

if(status EQUAL 0)
  message(FATAL_ERROR "expected ${SOURCE} not to compile, but it did:\n${output}")
endif()
string(REGEX MATCH "[^\n]*error:[^\n]*" first_error "${output}")
if(first_error STREQUAL "")
  message(FATAL_ERROR "the compiler failed without an error line:\n${output}")
endif()
string(FIND "${first_error}" "${FIRST_ERROR}" position)
if(position EQUAL -1)
  message(FATAL_ERROR "the first error line does not say \"${FIRST_ERROR}\":\n${first_error}\n\nwhole output:\n${output}")
endif()
message(STATUS "first error line: ${first_error}")
