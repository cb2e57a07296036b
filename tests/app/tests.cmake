# The application in a real SDL window under a virtual X display.
tarnvale_add_xvfb_smoke(app_smoke_xvfb test_app AppSmoke.* 90)
# The program itself: started twice (the second on a warm cache, the first with a changed
# document), ended by SIGTERM; it logs when its first window appeared and must exit 0.
if(TARGET tarnvale)
  add_test(NAME app_first_window_xvfb
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/first_window.sh $<TARGET_FILE:tarnvale>
            ${CMAKE_SOURCE_DIR}/tests/fixtures/fuzz/scene_document/scene.tn3)
  tarnvale_window_entry(app_first_window_xvfb 240 RUN_SERIAL TRUE)
endif()
# The smoke test reads the window back from the X display as a user would see it.
find_package(X11 REQUIRED)
target_link_libraries(test_app PRIVATE X11::X11)
# X11's headers (reached through SDL_syswm.h too) define macros such as Status and None that would
# rewrite the other files of a batch, so the smoke test compiles on its own.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/AppSmokeTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# GCC's instrumented build misreads the standard regex internals (the PDF reader's) as possibly
# uninitialised.
if(TARNVALE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/print/PrintJobTest.cpp
                              PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)
endif()
