# "clouds.dat", the time room's built-in velocity presets and the shipped preset library
# ("presets/": the material, texture and object categories the preset library lists and the sky
# presets file), written by the model's own writers and the preset dialogs' file operations, each
# preset with its preview rendered then (tools/datafiles).
set(shipped_categories
    "Ground Materials.tmat" "Stone Materials.tmat" "Water Materials.tmat" "Cloud Materials.tmat"
    "Metal Materials.tmat" "Glass Materials.tmat" "Wood Materials.tmat"
    "Ground Textures.ttnt" "Stone Textures.ttnt" "Water Textures.ttnt" "Cloud Textures.ttnt"
    "Wood Textures.ttnt" "Metal Textures.ttnt"
    "Rocks.tobp" "Plants.tobp" "Buildings.tobp"
    "Sky Presets.sky" "velocity presets.tnp")
set(DATAFILES_OUTPUTS ${TARNVALE_DATA_DIR}/clouds.dat)
foreach(category IN LISTS shipped_categories)
  list(APPEND DATAFILES_OUTPUTS "${TARNVALE_DATA_DIR}/presets/${category}")
endforeach()
add_custom_command(
  OUTPUT ${DATAFILES_OUTPUTS}
  COMMAND datafiles ${TARNVALE_DATA_DIR}
  DEPENDS datafiles
  COMMENT "Writing the cloud textures, the velocity presets and the shipped preset library"
  VERBATIM)
add_custom_target(data_files ALL DEPENDS ${DATAFILES_OUTPUTS})
