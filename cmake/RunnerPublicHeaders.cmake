# runner_header_closure(OUT ROOT HEADER...): the headers HEADER... (paths
# relative to ROOT, such as runner/runner.hpp) together with every runner/
# header they include, directly or through others, sorted. A header that
# names a runner/ header that does not exist stops the configuration.
#
# Each header read becomes a dependency of the configuration, so that a
# changed include list is taken into account at the next build.
function(runner_header_closure out root)
  set(pending ${ARGN})
  set(closure)
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST closure)
      continue()
    endif()
    if(NOT EXISTS ${root}/${header})
      message(FATAL_ERROR "${header}, which a public header includes, does not exist in ${root}")
    endif()
    list(APPEND closure ${header})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${root}/${header})
    file(STRINGS ${root}/${header} include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]runner/")
    foreach(line IN LISTS include_lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<](runner/[^\">]*)[\">].*$" "\\1" included "${line}")
      list(APPEND pending ${included})
    endforeach()
  endwhile()
  list(SORT closure)
  set(${out} ${closure} PARENT_SCOPE)
endfunction()
