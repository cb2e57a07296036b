cmake_minimum_required(VERSION 3.22)
# Fails when a folder includes a folder at its own level or above it. The order, lowest first:
#   quorl, ostrum < math < scene/animation < scene < materials < objects, terrain
#     < render < files, editing < app < docwindow < palettes < timeroom < editors < mateditors
#     < terraineditor < the program (app/main.cpp)
# Folders on one line with a comma share a level and may not include each other. A lower
# interface folder reaches a higher one only through a peers interface it declares itself; the
# program's main file wires them and may include any of them. The folders above docwindow/ reach
# the open document through its interfaces (docwindow/CEditedDocument.h, docwindow/CDocumentView.h),
# never through the window's own class. Both #include "..." and #include <...> are read.
#   cmake -DROOT=<tree> -P CheckLayering.cmake
set(levels
  "quorl" "ostrum"
  "math"
  "scene/animation"
  "scene"
  "materials"
  "objects" "terrain"
  "render"
  "files" "editing"
  "app" "docwindow" "palettes" "timeroom" "editors" "mateditors" "terraineditor"
  "program")
set(ranks 0 0 1 2 3 4 5 5 6 7 7 8 9 10 11 12 13 14 15)
set(interface app docwindow palettes timeroom editors mateditors terraineditor)

# The layer a path inside the tree belongs to, or "" when it is none of ours.
function(layer_of path out)
  if(path STREQUAL "app/main.cpp")
    set(${out} "program" PARENT_SCOPE)
    return()
  endif()
  if(path MATCHES "^scene/animation/")
    set(${out} "scene/animation" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "/.*" "" top "${path}")
  if(top STREQUAL path)
    set(${out} "" PARENT_SCOPE)
  elseif(top IN_LIST levels)
    set(${out} "${top}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

function(rank_of layer out)
  list(FIND levels "${layer}" i)
  list(GET ranks ${i} r)
  set(${out} ${r} PARENT_SCOPE)
endfunction()

# The window's own class, which only its own folder and the program include.
set(window_class "docwindow/CDocWindow.h")
rank_of("docwindow" windowRank)
set(failures "")
set(checked 0)
foreach(folder IN LISTS levels)
  # scene/ is read recursively, which covers scene/animation/; app/ covers the program's file.
  if(folder STREQUAL "program" OR folder STREQUAL "scene/animation")
    continue()
  endif()
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.hpp ${ROOT}/${folder}/*.cpp
       ${ROOT}/${folder}/*.c)
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${ROOT} ${f})
    layer_of("${rel}" from)
    if(NOT from)
      continue()
    endif()
    rank_of("${from}" fromRank)
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]*)[\">].*" "\\1" inc "${line}")
      layer_of("${inc}" to)
      if(inc STREQUAL window_class AND fromRank GREATER windowRank AND NOT from STREQUAL "program")
        set(failures "${failures}\n  ${rel} (${from}) includes ${inc}, not the document's interfaces")
        continue()
      endif()
      if(NOT to OR to STREQUAL from)
        continue()
      endif()
      rank_of("${to}" toRank)
      if(toRank GREATER_EQUAL fromRank)
        set(failures "${failures}\n  ${rel} (${from}) includes ${inc} (${to})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Layering broken:${failures}")
endif()
message(STATUS "Layering holds in ${checked} files")
