# The dialogs and editors in the real program's window under a virtual X display.
tarnvale_add_xvfb_smoke(editors_smoke_xvfb test_editors EditorsSmoke.* 120)
add_dependencies(test_editors data_files canvas_data data_textlists)
# Undo after Import Objects runs the test importer.
add_dependencies(test_editors test_plugin_importer)
# The make movie dialog lists the formats of test movie writers and of the shipped one.
add_dependencies(test_editors test_plugin_movieformats test_plugin_otherformats test_plugin_ratemovie test_plugin_longnamemovie
  test_plugin_imagewriter test_plugin_refusebegin test_plugin_moviewriter moviewriter)
target_compile_definitions(test_editors PRIVATE TARNVALE_TEST_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/plugin_modules"
  TARNVALE_SHIPPED_PLUGINS="${CMAKE_BINARY_DIR}/plugins")
