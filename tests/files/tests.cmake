# The picture readers' fuzz harness bodies run in the test suite over the seeds and findings.
target_sources(test_files PRIVATE
  ${CMAKE_SOURCE_DIR}/tools/picturefuzz/FuzzOneBmp.cpp
  ${CMAKE_SOURCE_DIR}/tools/picturefuzz/FuzzOnePsd.cpp
  ${CMAKE_SOURCE_DIR}/tools/picturefuzz/FuzzOneTiff.cpp
  ${CMAKE_SOURCE_DIR}/tools/picturefuzz/FuzzOnePict.cpp)
