# The terrain editor's tests read the program's data files (its canvas).
add_dependencies(test_terraineditor data_files canvas_data data_textlists)
# The editor in the real program's window under a virtual X display: skipped where xvfb-run is
# missing.
target_link_libraries(test_terraineditor PRIVATE quorl_sdl)
find_package(ZLIB REQUIRED)
target_link_libraries(test_terraineditor PRIVATE ZLIB::ZLIB)
set(terraineditor_shots ${CMAKE_BINARY_DIR}/tests/screenshots)
file(MAKE_DIRECTORY ${terraineditor_shots})
add_test(NAME terraineditor_smoke_xvfb
  COMMAND sh -c "command -v xvfb-run >/dev/null 2>&1 || exit 77; TARNVALE_SCREENSHOT_DIR='${terraineditor_shots}' exec xvfb-run -a -s '-screen 0 1024x768x24' '$<TARGET_FILE:test_terraineditor>' --gtest_filter=TerrainEditorSmoke.*")
tarnvale_window_entry(terraineditor_smoke_xvfb 120)
