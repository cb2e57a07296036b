# One ctest entry per test suite rather than per test: every test process pays the dynamic
# loader's start-up (the off-screen GL library brings in a large compiler library), which cost
# more than most tests themselves. After each build the program lists its suites into a file that
# ctest includes.
#
#   tarnvale_add_test_suites(<target> LABEL <label> SKIP <regex> [COST_PER_TEST <n>] [TIMEOUT <s>]
#                            [RESOURCE_GROUPS <groups>])
# Suites whose names match SKIP get no entry (they run through entries of their own). TIMEOUT, the
# seconds after which a suite counts as hung, and RESOURCE_GROUPS, the slots each entry asks of
# ctest where a run gives it a pool (e.g. cpu:1), are set when ctest reads the list, so that
# changing them rebuilds nothing.
function(tarnvale_add_test_suites target)
  cmake_parse_arguments(arg "" "LABEL;SKIP;COST_PER_TEST;TIMEOUT;RESOURCE_GROUPS" "" ${ARGN})
  if(NOT arg_COST_PER_TEST)
    set(arg_COST_PER_TEST 1)
  endif()
  set(listed ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(loader ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DPREFIX=${target} -DOUT=${listed}
            -DLABEL=${arg_LABEL} -DSKIP=${arg_SKIP} -DCOST_PER_TEST=${arg_COST_PER_TEST}
            -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/GTestSuitesList.cmake
    BYPRODUCTS ${listed}
    VERBATIM)
  set(properties "")
  if(arg_TIMEOUT)
    string(APPEND properties " TIMEOUT ${arg_TIMEOUT}")
  endif()
  if(arg_RESOURCE_GROUPS)
    string(APPEND properties " RESOURCE_GROUPS ${arg_RESOURCE_GROUPS}")
  endif()
  # Before the first build there is no list: ctest shows one entry that fails and says so.
  file(WRITE ${loader}
    "set(tarnvale_suite_properties ${properties})\n"
    "if(EXISTS [==[${listed}]==])\n  include([==[${listed}]==])\nelse()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${loader})
endfunction()
