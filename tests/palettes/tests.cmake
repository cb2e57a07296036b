# The palettes in the real program's window under a virtual X display: skipped where xvfb-run is
# missing.
target_link_libraries(test_palettes PRIVATE quorl_sdl)
find_package(ZLIB REQUIRED)
target_link_libraries(test_palettes PRIVATE ZLIB::ZLIB)
set(palettes_shots ${CMAKE_BINARY_DIR}/tests/screenshots)
file(MAKE_DIRECTORY ${palettes_shots})
add_dependencies(test_palettes data_files canvas_data data_textlists)
add_test(NAME palettes_smoke_xvfb
  COMMAND sh -c "command -v xvfb-run >/dev/null 2>&1 || exit 77; TARNVALE_SCREENSHOT_DIR='${palettes_shots}' exec xvfb-run -a -s '-screen 0 1024x768x24' '$<TARGET_FILE:test_palettes>' --gtest_filter=PalettesSmoke.*")
tarnvale_window_entry(palettes_smoke_xvfb 120)
