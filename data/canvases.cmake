# Every data/*.canvas source becomes build/data/<name>.dat through the canvas resource compiler.
file(GLOB canvas_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.canvas)
set(canvas_outputs "")
foreach(src IN LISTS canvas_sources)
  get_filename_component(stem ${src} NAME_WE)
  set(out ${TARNVALE_DATA_DIR}/${stem}.dat)
  add_custom_command(OUTPUT ${out}
    COMMAND canvasc compile ${src} ${out}
    DEPENDS canvasc ${src}
    COMMENT "Building canvas resources ${stem}.dat")
  list(APPEND canvas_outputs ${out})
endforeach()
add_custom_target(canvas_data ALL DEPENDS ${canvas_outputs})
set_property(GLOBAL APPEND PROPERTY TARNVALE_RUN_TARGETS canvas_data)
