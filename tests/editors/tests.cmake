# The dialogs and editors in the real program's window under a virtual X display: skipped where
# xvfb-run is missing.
target_link_libraries(test_editors PRIVATE quorl_sdl)
find_package(ZLIB REQUIRED)
target_link_libraries(test_editors PRIVATE ZLIB::ZLIB)
set(editors_shots ${CMAKE_BINARY_DIR}/tests/screenshots)
file(MAKE_DIRECTORY ${editors_shots})
add_dependencies(test_editors data_files canvas_data data_textlists)
add_test(NAME editors_smoke_xvfb
  COMMAND sh -c "command -v xvfb-run >/dev/null 2>&1 || exit 77; TARNVALE_SCREENSHOT_DIR='${editors_shots}' exec xvfb-run -a -s '-screen 0 1024x768x24' '$<TARGET_FILE:test_editors>' --gtest_filter=EditorsSmoke.*")
tarnvale_window_entry(editors_smoke_xvfb 120)
# The make movie dialog lists the formats of test movie writers and of the shipped one.
add_dependencies(test_editors test_plugin_movieformats test_plugin_otherformats test_plugin_ratemovie test_plugin_longnamemovie
  test_plugin_imagewriter test_plugin_refusebegin moviewriter)
target_compile_definitions(test_editors PRIVATE TARNVALE_TEST_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/plugin_modules"
  TARNVALE_SHIPPED_PLUGINS="${CMAKE_BINARY_DIR}/plugins")
