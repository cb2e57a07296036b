# The test plug-ins: one C source built as MODULE libraries in several variants, with hidden
# visibility as every plug-in is built. The tests copy them into private folders of their own.
set(plugin_out ${CMAKE_CURRENT_BINARY_DIR}/plugin_modules)
set(plugin_targets "")

# name: the log's name; file: the library's file name; entry: the exported entry point; formats:
# the C initialiser of the format table; further arguments: compile definitions.
function(tarnvale_test_plugin pname pfile pentry pformats)
  set(target test_plugin_${pname})
  add_library(${target} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/plugins/modules/test_plugin.c)
  string(FIND "${pfile}" "." dot)
  string(SUBSTRING "${pfile}" ${dot} -1 suffix)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${pname} SUFFIX "${suffix}"
    LIBRARY_OUTPUT_DIRECTORY ${plugin_out} C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF
    C_VISIBILITY_PRESET hidden)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -Wall -Wextra -pedantic)
  target_compile_definitions(${target} PRIVATE "LOG_NAME=\"${pname}\"" ENTRY=${pentry} "FORMATS=${pformats}"
    ${ARGN})
  target_link_options(${target} PRIVATE "-Wl,-rpath,$ORIGIN")
  set(plugin_targets ${plugin_targets} ${target} PARENT_SCOPE)
endfunction()

set(one_format "{\"Charlie mesh file\", \"Charlie mesh\", \".chm\"}")
tarnvale_test_plugin(importer importer.tno TNIOPLUGINENTRY
  "{\"A text mesh file\", \"Text mesh\", \".tmx\"}, {\"Bravo mesh file\", \"Bravo mesh\", \".brv\"}")
tarnvale_test_plugin(imagewriter imagewriter.tni TNIMAGEPLUGINENTRY "{\"Picture ABC\", \"ABC picture\", \".abc\"}")
set(qrs_format "{\"Picture QRS\", \"QRS picture\", \".qrs\"}")
tarnvale_test_plugin(refusebegin refusebegin.tni TNIMAGEPLUGINENTRY "${qrs_format}" REFUSE_MESSAGE=11 REFUSE_RESULT=7)
tarnvale_test_plugin(refuserow refuserow.tni TNIMAGEPLUGINENTRY "${qrs_format}" REFUSE_MESSAGE=12 REFUSE_RESULT=7)
tarnvale_test_plugin(refuseend refuseend.tni TNIMAGEPLUGINENTRY "${qrs_format}" REFUSE_MESSAGE=13 REFUSE_RESULT=7)
tarnvale_test_plugin(moviewriter moviewriter.tnm TNMOVIEPLUGINENTRY "{\"Movie XYZ\", \"XYZ movie\", \".xyz\"}")
# Movie writers offering several formats, one whose dialog changes the frame rate.
tarnvale_test_plugin(movieformats movieformats.tnm TNMOVIEPLUGINENTRY
  "{\"AVI A movie\", \"AVI A\", \".avi\"}, {\"AVI B movie\", \"AVI B\", \".avi\"}, {\"QT movie\", \"QT\", \".mov\"}"
  "MOVIE_EXTENSION=\".avi\"")
tarnvale_test_plugin(otherformats otherformats.tnm TNMOVIEPLUGINENTRY
  "{\"Real movie\", \"Real\", \".rm\"}, {\"QT movie\", \"QT\", \".mov\"}")
tarnvale_test_plugin(longnamemovie longnamemovie.tnm TNMOVIEPLUGINENTRY
  "{\"QT movie\", \"QT\", \".mov\"}, {\"Long movie\", \"AVI movie with a rather long format name\", \".avi\"}")
tarnvale_test_plugin(ratemovie ratemovie.tnm TNMOVIEPLUGINENTRY "{\"AVI rate movie\", \"AVI rate\", \".avi\"}"
  DIALOG_FPS=99.0f "MOVIE_EXTENSION=\".avi\"")
# A movie writer that faults at the second frame it is given, after writing beside the destination.
tarnvale_test_plugin(faultmovie faultmovie.tnm TNMOVIEPLUGINENTRY "{\"Fault movie\", \"Fault\", \".flt\"}"
  FAULT_WRITE=2 "MOVIE_EXTENSION=\".flt\"")
# A movie writer that answers "the system refused" to a movie's begin, wherever it writes: its try
# passes (an answer is no fault).
tarnvale_test_plugin(refusemovie refusemovie.tnm TNMOVIEPLUGINENTRY "{\"Declining movie\", \"Declining\", \".rfm\"}"
  REFUSE_MESSAGE=11 REFUSE_RESULT=-36 "MOVIE_EXTENSION=\".rfm\"")
# A movie writer that passes its try and faults when the program asks for its formats.
tarnvale_test_plugin(queryfault queryfault.tnm TNMOVIEPLUGINENTRY "{\"Query fault movie\", \"Query fault\", \".qft\"}"
  QUERY_FAULT)
tarnvale_test_plugin(upper upper.TNO TNIOPLUGINENTRY "${one_format}")
tarnvale_test_plugin(initfail initfail.tno TNIOPLUGINENTRY "${one_format}" INIT_RESULT=5)
tarnvale_test_plugin(emptydesc emptydesc.tno TNIOPLUGINENTRY
  "{\"Delta mesh file\", \"Delta mesh\", \".dlt\"}, {\"\", \"Hidden\", \".hid\"}")
tarnvale_test_plugin(newabi newabi.tno TNIOPLUGINENTRY "${one_format}" ABI_WORD=0x20000u)
tarnvale_test_plugin(oldminor oldminor.tno TNIOPLUGINENTRY "${one_format}" ABI_WORD=0x10000u)
tarnvale_test_plugin(noabi noabi.tno TNIOPLUGINENTRY "${one_format}" NO_ABI)
tarnvale_test_plugin(noentry noentry.tno TNIMAGEPLUGINENTRY "${one_format}")

add_dependencies(test_${name} ${plugin_targets})
target_compile_definitions(test_${name} PRIVATE TARNVALE_TEST_PLUGINS="${plugin_out}")
target_link_libraries(test_${name} PRIVATE ${CMAKE_DL_LIBS})
# The shipped PNG writer, called directly.
add_dependencies(test_${name} pngwriter)
target_compile_definitions(test_${name} PRIVATE TARNVALE_SHIPPED_PLUGINS="${CMAKE_BINARY_DIR}/plugins")
# The child plug-ins are tried in, as the program starts itself for a try; and the shipped movie
# writer, whose damaged copies the tests try.
add_executable(plugin_check_child ${CMAKE_SOURCE_DIR}/tests/support/PluginCheckChild.cpp)
target_include_directories(plugin_check_child PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(plugin_check_child PRIVATE tarnvale_model)
target_compile_options(plugin_check_child PRIVATE ${TARNVALE_WARNINGS})
add_dependencies(test_${name} plugin_check_child moviewriter)
target_compile_definitions(test_${name} PRIVATE TARNVALE_PLUGIN_CHECK_CHILD="$<TARGET_FILE:plugin_check_child>")
