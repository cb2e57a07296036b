cmake_minimum_required(VERSION 3.22)
# The header check itself: builds a small tree with it and expects a header that leans on an
# include it does not make to fail the build, named, and a tree of headers that include what they
# use to build.
#   cmake -DCHECK=<HeaderCheck.cmake> -DWORK=<scratch folder> -DCXX=<compiler> -P HeaderCheckTest.cmake

# case name | headers (file=text, separated by &; @ stands for the ';' that ends a declaration,
# which a CMake list cannot hold) | expected: "ok" or the header named in the failure
set(cases
  "a header without the standard include it uses|quorl/Fine.h=#include <vector>\nstd::vector<int> a&quorl/Bare.h=std::string b|quorl/Bare.h"
  "a header that uses another header of ours without including it|math/A.h=struct A {}&math/B.h=struct B { A a@ }|math/B.h"
  "headers that include what they use|math/A.h=#pragma once\nstruct A {}&math/B.h=#include \"math/A.h\"\nstruct B { A a@ }|ok")

set(failed "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 headers)
  list(GET parts 2 expected)
  file(REMOVE_RECURSE ${WORK})
  string(REPLACE "&" ";" headers "${headers}")
  set(dirs "")
  foreach(h IN LISTS headers)
    if(h MATCHES "^([^=]+)=(.*)$")
      set(file ${CMAKE_MATCH_1})
      string(REPLACE "@" ";" text "${CMAKE_MATCH_2}")
      file(WRITE ${WORK}/src/${file} "${text};\n")
      string(REGEX REPLACE "/.*" "" dir "${file}")
      list(APPEND dirs ${dir})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  file(WRITE ${WORK}/src/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.22)\nproject(planted CXX)\nset(CMAKE_CXX_STANDARD 20)\n"
    "set(TARNVALE_WARNINGS -Wall -Wextra)\ninclude(${CHECK})\nadd_library(nothing INTERFACE)\n"
    "tarnvale_header_check(headers_alone ROOT \${CMAKE_SOURCE_DIR} DIRS ${dirs} LINK nothing)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -G Ninja
                          -DCMAKE_CXX_COMPILER=${CXX}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(APPEND failed "\n  ${name}: the small tree did not configure: ${err}")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "ok")
    if(NOT rc EQUAL 0)
      string(APPEND failed "\n  ${name}: refused: ${out}${err}")
    endif()
  elseif(rc EQUAL 0)
    string(APPEND failed "\n  ${name}: built, though ${expected} does not compile alone")
  elseif(NOT out MATCHES "FAILED: [^\n]*${expected}\\.cpp")
    string(APPEND failed "\n  ${name}: failed without naming ${expected}: ${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failed)
  message(FATAL_ERROR "The header check misjudged:${failed}")
endif()
message(STATUS "The header check refuses every planted header and accepts those that include what they use")
