# GoogleTest for a cross build, compiled from the source that Debian's
# googletest package installs: the host's libgtest cannot link into a target
# of another platform, and nothing is downloaded.
set(googletest_source_dir /usr/src/googletest CACHE PATH "GoogleTest source folder for cross builds")
if(NOT EXISTS ${googletest_source_dir}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest source in ${googletest_source_dir}: install Debian's googletest package")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${googletest_source_dir} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Newer sources name their targets GTest::gtest and so on themselves.
foreach(library gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()
