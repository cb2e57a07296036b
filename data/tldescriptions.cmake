# "tldescriptions.dat": the display names of animatable parameters, 15 text lists.
set(TLDESCRIPTIONS_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/tldescriptions.txt)
set(TLDESCRIPTIONS_FILE ${TARNVALE_DATA_DIR}/tldescriptions.dat)
add_custom_command(
  OUTPUT ${TLDESCRIPTIONS_FILE}
  COMMAND textlists ${TLDESCRIPTIONS_SOURCE} ${TLDESCRIPTIONS_FILE}
  DEPENDS textlists ${TLDESCRIPTIONS_SOURCE}
  COMMENT "Compiling the time-line descriptions"
  VERBATIM)
add_custom_target(data_tldescriptions ALL DEPENDS ${TLDESCRIPTIONS_FILE})
