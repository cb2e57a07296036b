# The preset library's tests read the program's data files (canvases, shipped presets).
add_dependencies(test_mateditors data_files canvas_data data_textlists)
# The preset library in the real program's window under a virtual X display: skipped where
# xvfb-run is missing.
target_link_libraries(test_mateditors PRIVATE quorl_sdl)
find_package(ZLIB REQUIRED)
target_link_libraries(test_mateditors PRIVATE ZLIB::ZLIB)
set(mateditors_shots ${CMAKE_BINARY_DIR}/tests/screenshots)
file(MAKE_DIRECTORY ${mateditors_shots})
add_test(NAME mateditors_smoke_xvfb
  COMMAND sh -c "command -v xvfb-run >/dev/null 2>&1 || exit 77; TARNVALE_SCREENSHOT_DIR='${mateditors_shots}' exec xvfb-run -a -s '-screen 0 1024x768x24' '$<TARGET_FILE:test_mateditors>' --gtest_filter=MatEditorsSmoke.*")
tarnvale_window_entry(mateditors_smoke_xvfb 120)
