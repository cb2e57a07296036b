# The harnesses are the fuzz targets' own code, built here with the normal compiler.
target_link_libraries(test_fuzz PRIVATE tarnvale_fuzz_harnesses)
