# The preset library's tests read the program's data files (canvases, shipped presets).
add_dependencies(test_mateditors data_files canvas_data data_textlists)
# The preset library in the real program's window under a virtual X display.
tarnvale_add_xvfb_smoke(mateditors_smoke_xvfb test_mateditors MatEditorsSmoke.* 120)
