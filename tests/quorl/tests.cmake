# The interface tests read a canvas resource file built from tests/fixtures/test_palette.canvas
# by the canvas compiler, as the program's data files are.
set(fixture_dat ${CMAKE_BINARY_DIR}/tests/fixtures/test_palette.dat)
add_custom_command(OUTPUT ${fixture_dat}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests/fixtures
  COMMAND canvasc compile ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/test_palette.canvas ${fixture_dat}
  DEPENDS canvasc ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/test_palette.canvas)
add_custom_target(test_quorl_fixtures DEPENDS ${fixture_dat})
add_dependencies(test_quorl test_quorl_fixtures)
target_compile_definitions(test_quorl PRIVATE TARNVALE_TEST_CANVAS="${fixture_dat}")
# The compiler's drawn ramps, read back by pixel.
set(gradients_dat ${CMAKE_BINARY_DIR}/tests/fixtures/canvas_gradients.dat)
add_custom_command(OUTPUT ${gradients_dat}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests/fixtures
  COMMAND canvasc compile ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/canvas_gradients.canvas ${gradients_dat}
  DEPENDS canvasc ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/canvas_gradients.canvas)
add_custom_target(test_quorl_gradient_fixture DEPENDS ${gradients_dat})
add_dependencies(test_quorl test_quorl_gradient_fixture)
target_compile_definitions(test_quorl PRIVATE TARNVALE_GRADIENT_CANVAS="${gradients_dat}")

# A source with a mistake is refused with the file, line and mistake named.
foreach(pair IN ITEMS
    "unknown_parent|unknown_parent.canvas:3: unknown parent: nope"
    "duplicate|duplicate.canvas:3: element named twice: root"
    "bad_colour|bad_colour.canvas:1: not a colour: #12345"
    "unterminated|unterminated.canvas:2: missing \"end\""
    "unmappable|unmappable.canvas:2: character U\\+8381 has no Mac Roman code"
    "huge_picture|huge_picture.canvas:2: bad picture size"
    "turned_over_box|turned_over_box.canvas:3: rectangle turned over"
    "huge_canvas|huge_canvas.canvas:1: rectangle too large"
    "text_list_on_picture|text_list_on_picture.canvas:3: only text elements have text lists"
    "gradient_one_colour|gradient_one_colour.canvas:3: a gradient needs two colours or more"
    "gradient_direction|gradient_direction.canvas:3: a gradient runs down or across: sideways")
  string(REPLACE "|" ";" parts "${pair}")
  list(GET parts 0 case)
  list(GET parts 1 message)
  set(out ${CMAKE_BINARY_DIR}/tests/fixtures/${case}.dat)
  add_test(NAME canvas_source_error_${case}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:canvasc>
            "-DARGS=compile|${CMAKE_CURRENT_SOURCE_DIR}/fixtures/canvas_errors/${case}.canvas|${out}"
            "-DMESSAGE=${message}" -DOUTPUT=${out}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/support/ExpectRun.cmake)
  set_tests_properties(canvas_source_error_${case} PROPERTIES LABELS framework)
endforeach()

# Element names bound by the interface code must exist in some canvas source. Only the interface
# folders that exist are searched (the check refuses a missing folder); the report names how many
# bindings, code files and canvas sources it checked.
file(GLOB data_canvases CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.canvas)
set(ui_code_dirs "")
foreach(d IN LISTS TARNVALE_UI_DIRS)
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${d})
    list(APPEND ui_code_dirs ${CMAKE_SOURCE_DIR}/${d})
  endif()
endforeach()
string(JOIN "|" ui_code_args ${ui_code_dirs})
string(JOIN "|" canvas_args ${data_canvases})
set(expect_run ${CMAKE_CURRENT_SOURCE_DIR}/support/ExpectRun.cmake)
set(bindings_fixtures ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/bindings)
set(palette_source ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/test_palette.canvas)
add_test(NAME element_bindings
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:canvasc> -DEXPECT=success
          "-DARGS=check-bindings|--code|${ui_code_args}|--canvases|${canvas_args}"
          "-DMESSAGE=[0-9]+ element bindings checked, 0 missing \\([0-9]+ code files, [0-9]+ canvas sources\\)"
          -P ${expect_run})
set_tests_properties(element_bindings PROPERTIES LABELS ui)
# The same check, with one more code folder binding a name that no canvas has, must fail: the
# check above is wired to catch a missing name.
add_test(NAME element_bindings_catch_a_missing_name
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:canvasc>
          "-DARGS=check-bindings|--code|${ui_code_args}|${bindings_fixtures}/bad|--canvases|${canvas_args}"
          "-DMESSAGE=Binds.cpp:5: element .no such element. is bound here"
          -P ${expect_run})
set_tests_properties(element_bindings_catch_a_missing_name PROPERTIES LABELS ui)
# The check itself: it accepts names that exist, reports one that does not and refuses a folder
# that does not exist.
foreach(pair IN ITEMS
    "accepts_known|success|good|8 element bindings checked, 0 missing \\(1 code files, 1 canvas sources\\)"
    "reports_missing|refusal|bad|Binds.cpp:5: element .no such element. is bound here.*Binds.cpp:6: element .unbound button. is bound here.*Binds.cpp:9: element .no such row. is bound here.*6 element bindings checked, 3 missing"
    "refuses_a_missing_folder|refusal|none|no code folder .*bindings/none")
  string(REPLACE "|" ";" parts "${pair}")
  list(GET parts 0 case)
  list(GET parts 1 expect)
  list(GET parts 2 folder)
  list(GET parts 3 message)
  add_test(NAME element_bindings_${case}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:canvasc> -DEXPECT=${expect}
            "-DARGS=check-bindings|--code|${bindings_fixtures}/${folder}|--canvases|${palette_source}"
            "-DMESSAGE=${message}" -P ${expect_run})
  set_tests_properties(element_bindings_${case} PROPERTIES LABELS framework)
endforeach()
add_test(NAME element_bindings_names_the_missing
  COMMAND canvasc check-bindings --code ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/bindings/bad
          --canvases ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/test_palette.canvas)
set_tests_properties(element_bindings_names_the_missing PROPERTIES LABELS framework
  PASS_REGULAR_EXPRESSION "Binds.cpp:5: element \"no such element\" is bound here")

# The SDL backend in a real window, under a virtual X display.
tarnvale_add_xvfb_smoke(sdl_smoke_xvfb test_quorl SdlSmoke.* 60 SCREEN 800x600x24
                        SHOT_FILE ${CMAKE_BINARY_DIR}/tests/screenshots/sdl_smoke.png)
add_dependencies(test_quorl data_textlists)
# X11's headers define macros (Status, None, Bool) that would rewrite the other files of a batch:
# the test of events sent to gone windows compiles on its own.
find_package(X11 REQUIRED)
target_link_libraries(test_quorl PRIVATE X11::X11)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/SdlGoneWindowTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
