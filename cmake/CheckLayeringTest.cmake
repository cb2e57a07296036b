cmake_minimum_required(VERSION 3.22)
# The layering check itself: plants includes into a small tree and expects the check to refuse
# each wrong one (in both include forms) and to accept the allowed ones.
#   cmake -DCHECK=<CheckLayering.cmake> -DWORK=<scratch folder> -P CheckLayeringTest.cmake

# case name | file | include line | expected: "ok" or "broken"
set(cases
  "framework includes the model in angle form|quorl/A.cpp|#include <scene/C3dPath.h>|broken"
  "kernel includes the framework|ostrum/A.cpp|#include \"quorl/CImage.h\"|broken"
  "animation includes the object base|scene/animation/A.h|#include \"scene/C3dObject.h\"|broken"
  "scene includes editing|scene/A.cpp|#  include \"editing/CUndoRing.h\"|broken"
  "objects include terrain at the same level|objects/A.cpp|#include \"terrain/B.h\"|broken"
  "the model includes the interface|render/A.cpp|#include <app/CMainAppl.h>|broken"
  "math includes scene in angle form|math/A.h|#include <scene/CHitRecord.h>|broken"
  "objects include scene and animation|objects/A.cpp|#include \"scene/animation/CAnimTrack.h\"|ok"
  "the interface includes the model|app/A.cpp|#include <editing/CUndoRing.h>|ok"
  "the document window includes the shell|docwindow/A.cpp|#include \"app/CMainAppl.h\"|ok"
  "the shell includes the document window|app/A.cpp|#include \"docwindow/CDocWindow.h\"|broken"
  "the document window includes the palettes|docwindow/A.h|#include <palettes/CTimePalette.h>|broken"
  "the editors include each other's folder above|editors/A.cpp|#include \"mateditors/B.h\"|broken"
  "the terrain editor includes the palettes|terraineditor/A.cpp|#include \"palettes/B.h\"|ok"
  "the program includes the document window|app/main.cpp|#include \"docwindow/CDocWindow.h\"|ok"
  "the palettes include the window's class|palettes/A.cpp|#include \"docwindow/CDocWindow.h\"|broken"
  "the terrain editor includes the window's class in angle form|terraineditor/A.h|#include <docwindow/CDocWindow.h>|broken"
  "the editors include the document's interfaces|editors/A.cpp|#include \"docwindow/CDocumentView.h\"|ok"
  "scene includes itself and system headers|scene/A.cpp|#include <vector>|ok")

set(failed "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 file)
  list(GET parts 2 line)
  list(GET parts 3 expected)
  file(REMOVE_RECURSE ${WORK})
  get_filename_component(dir ${WORK}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${WORK}/${file} "${line}\nint x;\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "broken")
    if(rc EQUAL 0 OR NOT err MATCHES "Layering broken:.*${file}")
      string(APPEND failed "\n  ${name}: not refused (${rc}) ${err}")
    endif()
  elseif(NOT rc EQUAL 0 OR NOT out MATCHES "Layering holds in 1 files")
    string(APPEND failed "\n  ${name}: refused or not read (${rc}) ${out}${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failed)
  message(FATAL_ERROR "The layering check is wrong:${failed}")
endif()
message(STATUS "The layering check refuses every planted include")
