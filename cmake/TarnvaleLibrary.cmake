# tarnvale_library(name DIRS dir... DEPS lib... [EXCLUDE regex...])
# Gathers every .cpp below the named folders (app/main.cpp excluded) into one static library.
# A library with no sources yet becomes an interface library, so empty layers still link.
set(TARNVALE_UNITY_BATCH 16 CACHE STRING "Library source files compiled together as one unit")

function(tarnvale_library name)
  cmake_parse_arguments(TL "" "" "DIRS;DEPS;EXCLUDE" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS TL_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/app/main\\.cpp$")
  foreach(rx IN LISTS TL_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${rx}")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${TARNVALE_WARNINGS})
    target_link_libraries(${name} PUBLIC ${TL_DEPS})
    # Most of a source file's compile time is its headers: the library compiles its files in
    # batches, one translation unit each. A file that clashes with its batch mates (the same name
    # in an anonymous namespace, a macro) gets its names made distinct.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TARNVALE_UNITY_BATCH})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${TL_DEPS})
  endif()
endfunction()
