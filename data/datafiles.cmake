# "clouds.dat", the shipped material categories ("presets/*.tmat") and texture categories
# ("presets/*.ttnt") and the time room's built-in velocity presets, written by the model's own writers (tools/datafiles).
set(DATAFILES_OUTPUTS ${TARNVALE_DATA_DIR}/clouds.dat
    "${TARNVALE_DATA_DIR}/presets/Ground Materials.tmat"
    "${TARNVALE_DATA_DIR}/presets/Water Materials.tmat"
    "${TARNVALE_DATA_DIR}/presets/Stone Materials.tmat"
    "${TARNVALE_DATA_DIR}/presets/Ground Textures.ttnt"
    "${TARNVALE_DATA_DIR}/presets/Cloud Textures.ttnt"
    "${TARNVALE_DATA_DIR}/presets/velocity presets.tnp")
add_custom_command(
  OUTPUT ${DATAFILES_OUTPUTS}
  COMMAND datafiles ${TARNVALE_DATA_DIR}
  DEPENDS datafiles
  COMMENT "Writing the cloud textures and the shipped material and texture categories"
  VERBATIM)
add_custom_target(data_files ALL DEPENDS ${DATAFILES_OUTPUTS})
set_property(GLOBAL APPEND PROPERTY TARNVALE_RUN_TARGETS data_files)
