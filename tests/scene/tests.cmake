# The time-line descriptions test reads the data file that the build compiles.
add_dependencies(test_scene data_tldescriptions)
