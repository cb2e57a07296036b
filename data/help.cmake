# The help pages, copied into the data folder's "help" folder as they are.
file(GLOB help_pages CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/help/*)
foreach(page IN LISTS help_pages)
  get_filename_component(page_name ${page} NAME)
  configure_file(${page} ${TARNVALE_DATA_DIR}/help/${page_name} COPYONLY)
endforeach()
