# "clouds.dat" and the shipped material categories ("presets/*.tmat"), written by the model's own
# writers (tools/datafiles).
set(DATAFILES_OUTPUTS ${TARNVALE_DATA_DIR}/clouds.dat
    "${TARNVALE_DATA_DIR}/presets/Ground Materials.tmat"
    "${TARNVALE_DATA_DIR}/presets/Water Materials.tmat"
    "${TARNVALE_DATA_DIR}/presets/Stone Materials.tmat")
add_custom_command(
  OUTPUT ${DATAFILES_OUTPUTS}
  COMMAND datafiles ${TARNVALE_DATA_DIR}
  DEPENDS datafiles
  COMMENT "Writing the cloud textures and the shipped material categories"
  VERBATIM)
add_custom_target(data_files ALL DEPENDS ${DATAFILES_OUTPUTS})
