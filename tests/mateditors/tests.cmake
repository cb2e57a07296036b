# The preset library's tests read the program's data files (canvases, shipped presets).
add_dependencies(test_mateditors data_files canvas_data data_tldescriptions)
