# The palettes in the real program's window under a virtual X display.
tarnvale_add_xvfb_smoke(palettes_smoke_xvfb test_palettes PalettesSmoke.* 120)
add_dependencies(test_palettes data_files canvas_data data_textlists)
