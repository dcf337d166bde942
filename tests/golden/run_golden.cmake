# Converts one golden map with the real binary and compares the written map
# and the console output with the expected files beside it.
#   -DT3DCONV=<binary> -DMAP=<dir>/NAME.t3d -DWORK=<scratch dir>
#   [-DEXPECTED=<dir holding NAME.expected and NAME.console>, default <dir>]
#   [-DOPTIONS=<options given before the map, separated by ";">]
#   [-DEMULATOR=<program that runs the binary: Wine for t3dconv.exe>]
get_filename_component(name ${MAP} NAME_WE)
get_filename_component(dir ${MAP} DIRECTORY)
if(DEFINED EXPECTED)
  set(dir ${EXPECTED})
endif()
file(MAKE_DIRECTORY ${WORK})
configure_file(${MAP} ${WORK}/${name}.t3d COPYONLY)
execute_process(COMMAND ${EMULATOR} ${T3DCONV} ${OPTIONS} ${name}.t3d WORKING_DIRECTORY ${WORK}
                OUTPUT_VARIABLE console ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "t3dconv exited with ${status}: ${errors}")
endif()
file(READ ${dir}/${name}.console expected_console)
if(NOT console STREQUAL expected_console)
  message(FATAL_ERROR "console differs:\n--- got\n${console}--- expected\n${expected_console}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${name}-Unreal.t3d ${dir}/${name}.expected
                RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff -u ${dir}/${name}.expected ${WORK}/${name}-Unreal.t3d)
  message(FATAL_ERROR "converted map differs from ${name}.expected")
endif()
