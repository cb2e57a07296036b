# The document window in a real SDL window under a virtual X display: skipped where xvfb-run is
# missing.
target_link_libraries(test_docwindow PRIVATE quorl_sdl)
set(docwindow_shots ${CMAKE_BINARY_DIR}/tests/screenshots)
file(MAKE_DIRECTORY ${docwindow_shots})
add_dependencies(test_docwindow data_files canvas_data data_textlists)
add_test(NAME docwindow_smoke_xvfb
  COMMAND sh -c "command -v xvfb-run >/dev/null 2>&1 || exit 77; TARNVALE_SCREENSHOT_DIR='${docwindow_shots}' exec xvfb-run -a -s '-screen 0 1024x768x24' '$<TARGET_FILE:test_docwindow>' --gtest_filter=DocWindowSmoke.*")
tarnvale_window_entry(docwindow_smoke_xvfb 120)
find_package(ZLIB REQUIRED)
target_link_libraries(test_docwindow PRIVATE ZLIB::ZLIB)
# The import command runs the test plug-ins.
add_dependencies(test_docwindow test_plugin_importer)
target_compile_definitions(test_docwindow PRIVATE TARNVALE_TEST_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/plugin_modules")
# Render to disk runs the shipped PNG writer from the build's plug-in folder, and test writers
# that refuse a message; the test reads the pictures back with libpng.
find_package(PNG REQUIRED)
target_link_libraries(test_docwindow PRIVATE PNG::PNG)
add_dependencies(test_docwindow pngwriter test_plugin_refusebegin test_plugin_refuserow test_plugin_refuseend)
target_compile_definitions(test_docwindow PRIVATE TARNVALE_SHIPPED_PLUGINS="${CMAKE_BINARY_DIR}/plugins")
# Movie output runs the test movie writer and the shipped one; the tests decode what it wrote.
add_dependencies(test_docwindow test_plugin_moviewriter moviewriter)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MOVIE_DECODE REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
target_link_libraries(test_docwindow PRIVATE PkgConfig::MOVIE_DECODE)
