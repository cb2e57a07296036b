# The picture readers' fuzz harnesses run in the test suite over the seeds and findings.
target_link_libraries(test_files PRIVATE tarnvale_fuzz_harnesses)
# GCC's instrumented build misreads the standard regex internals (the PDF reader's) as possibly
# uninitialised.
if(TARNVALE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/print/PdfWriterTest.cpp
                              PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)
endif()
