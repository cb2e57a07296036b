# The time-line descriptions test reads the data file that the build compiles.
add_dependencies(test_scene data_tldescriptions)

# The text-list compiler refuses sources it cannot compile faithfully, and writes nothing then.
foreach(bad item_before_list list_number_twice not_ascii list_without_number)
  add_test(NAME textlists_refuses_${bad}
    COMMAND textlists ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/textlists/${bad}.txt
            ${CMAKE_CURRENT_BINARY_DIR}/textlists_${bad}.dat)
  set_tests_properties(textlists_refuses_${bad} PROPERTIES WILL_FAIL TRUE LABELS model)
endforeach()
