# The time room in the real program's window under a virtual X display: skipped where xvfb-run is
# missing.
target_link_libraries(test_timeroom PRIVATE quorl_sdl)
find_package(ZLIB REQUIRED)
target_link_libraries(test_timeroom PRIVATE ZLIB::ZLIB)
set(timeroom_shots ${CMAKE_BINARY_DIR}/tests/screenshots)
file(MAKE_DIRECTORY ${timeroom_shots})
add_dependencies(test_timeroom data_files canvas_data data_textlists)
add_test(NAME timeroom_smoke_xvfb
  COMMAND sh -c "command -v xvfb-run >/dev/null 2>&1 || exit 77; TARNVALE_SCREENSHOT_DIR='${timeroom_shots}' exec xvfb-run -a -s '-screen 0 1024x768x24' '$<TARGET_FILE:test_timeroom>' --gtest_filter=TimeRoomSmoke.*")
tarnvale_window_entry(timeroom_smoke_xvfb 120)
