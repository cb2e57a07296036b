# The terrain editor's tests read the program's data files (its canvas).
add_dependencies(test_terraineditor data_files canvas_data data_textlists)
# The editor in the real program's window under a virtual X display.
tarnvale_add_xvfb_smoke(terraineditor_smoke_xvfb test_terraineditor TerrainEditorSmoke.* 120)
