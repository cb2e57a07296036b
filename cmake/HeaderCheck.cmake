# Every header compiles on its own: one generated translation unit per header, holding nothing but
# its include, built with the project's flags as part of the build. A header that leans on what its
# includer happened to include first fails the build here, not in some later file's batch.
#   tarnvale_header_check(<target> ROOT <tree> DIRS <folder>... LINK <target>...)
# LINK names the targets whose include folders and definitions the headers are compiled with.
function(tarnvale_header_check name)
  cmake_parse_arguments(HC "" "ROOT" "DIRS;LINK" ${ARGN})
  set(units "")
  foreach(dir IN LISTS HC_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${HC_ROOT} ${HC_ROOT}/${dir}/*.h)
    foreach(header IN LISTS found)
      set(unit ${CMAKE_CURRENT_BINARY_DIR}/${name}/${header}.cpp)
      # Written only when missing, so that a configure run rebuilds nothing.
      if(NOT EXISTS ${unit})
        file(WRITE ${unit} "#include \"${header}\"\n")
      endif()
      list(APPEND units ${unit})
    endforeach()
  endforeach()
  add_library(${name} OBJECT ${units})
  target_include_directories(${name} PRIVATE ${HC_ROOT})
  target_link_libraries(${name} PRIVATE ${HC_LINK})
  target_compile_options(${name} PRIVATE ${TARNVALE_WARNINGS})
  # Alone means alone: never batched with another header.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()
