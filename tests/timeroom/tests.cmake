# The time room in the real program's window under a virtual X display.
tarnvale_add_xvfb_smoke(timeroom_smoke_xvfb test_timeroom TimeRoomSmoke.* 120)
add_dependencies(test_timeroom data_files canvas_data data_textlists)
