# The time-line descriptions test reads the data file that the build compiles.
add_dependencies(test_scene data_textlists)

# The text-list compiler refuses sources it cannot compile faithfully, names the line and the
# mistake, and writes nothing then.
foreach(pair IN ITEMS
    "item_before_list|item_before_list.txt:1: an item before the first list"
    "list_number_twice|list_number_twice.txt:3: list number used twice"
    "not_ascii|not_ascii.txt:2: only printable ASCII is allowed"
    "list_without_number|list_without_number.txt:1: a list needs a number")
  string(REPLACE "|" ";" parts "${pair}")
  list(GET parts 0 bad)
  list(GET parts 1 message)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/textlists_${bad}.dat)
  add_test(NAME textlists_refuses_${bad}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:textlists>
            "-DARGS=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/textlists/${bad}.txt|${out}"
            "-DMESSAGE=${message}" -DOUTPUT=${out}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/support/ExpectRun.cmake)
  set_tests_properties(textlists_refuses_${bad} PROPERTIES LABELS model)
endforeach()
