# Writes the ctest entries of one test program, one per suite (see GTestSuites.cmake).
# In: PROGRAM, PREFIX, OUT, LABEL, SKIP (regex of suite names left out), COST_PER_TEST, WORKDIR.
# Each entry also takes the properties the including file holds in tarnvale_suite_properties.
execute_process(COMMAND ${PROGRAM} --gtest_list_tests
  WORKING_DIRECTORY ${WORKDIR} OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${PROGRAM} could not list its tests (${status})")
endif()

# Suite lines start in column 0 and end with '.', tests are indented; typed and parameterised
# suites carry a "# TypeParam" comment after the name.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(suite "")
set(count 0)
macro(flush_suite)
  if(NOT suite STREQUAL "" AND count GREATER 0 AND NOT (SKIP AND suite MATCHES "${SKIP}"))
    math(EXPR cost "${count} * ${COST_PER_TEST}")
    string(APPEND content
      "add_test([==[${PREFIX}:${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${PREFIX}:${suite}]==] PROPERTIES LABELS ${LABEL} COST ${cost}"
      " WORKING_DIRECTORY [==[${WORKDIR}]==] \${tarnvale_suite_properties})\n")
  endif()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(next "${CMAKE_MATCH_1}")
    flush_suite()
    set(suite "${next}")
    set(count 0)
  elseif(line MATCHES "^  [^ ]")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
flush_suite()
file(WRITE ${OUT} "${content}")
