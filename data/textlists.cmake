# Text sources compiled into resource files of text lists by the text-list compiler
# (tools/textlists): "tldescriptions.dat", the display names of animatable parameters, and
# "resulttexts.dat", the words every failure is reported in.
set(textlist_outputs "")
foreach(stem tldescriptions resulttexts)
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/${stem}.txt)
  set(out ${TARNVALE_DATA_DIR}/${stem}.dat)
  add_custom_command(
    OUTPUT ${out}
    COMMAND textlists ${src} ${out}
    DEPENDS textlists ${src}
    COMMENT "Compiling the text lists ${stem}.dat"
    VERBATIM)
  list(APPEND textlist_outputs ${out})
endforeach()
add_custom_target(data_textlists ALL DEPENDS ${textlist_outputs})
set_property(GLOBAL APPEND PROPERTY TARNVALE_RUN_TARGETS data_textlists)
