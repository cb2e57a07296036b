# The document window in a real SDL window under a virtual X display.
tarnvale_add_xvfb_smoke(docwindow_smoke_xvfb test_docwindow DocWindowSmoke.* 120)
add_dependencies(test_docwindow data_files canvas_data data_textlists)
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
