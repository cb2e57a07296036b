# The build number and date the program shows on Shift+F1, fixed when the build is configured:
# the version followed by the number of commits, and the day in UTC.
set(TARNVALE_BUILD_NUMBER "${PROJECT_VERSION}")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE tarnvale_commits OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE tarnvale_git_result ERROR_QUIET)
  if(tarnvale_git_result EQUAL 0 AND tarnvale_commits)
    set(TARNVALE_BUILD_NUMBER "${PROJECT_VERSION}.${tarnvale_commits}")
  endif()
endif()
string(TIMESTAMP TARNVALE_BUILD_DATE "%Y-%m-%d" UTC)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/docwindow/CDocHelp.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  TARNVALE_BUILD_NUMBER="${TARNVALE_BUILD_NUMBER}" TARNVALE_BUILD_DATE="${TARNVALE_BUILD_DATE}")
