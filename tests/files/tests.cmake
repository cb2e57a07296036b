# The picture readers' fuzz harnesses run in the test suite over the seeds and findings.
target_link_libraries(test_files PRIVATE tarnvale_fuzz_harnesses)
