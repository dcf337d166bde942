# Runs an example program of the library on a map and compares what it
# prints with the map's expected conversion.
#   -DPROGRAM=<program and its first arguments, separated by ";"> -DMAP=<map>
#   -DEXPECTED=<file> -DWORK=<scratch file for the output>
#   [-DEMULATOR=<program that runs PROGRAM: Wine for a .exe>]
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${MAP} OUTPUT_FILE ${WORK} ERROR_VARIABLE errors
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${status}: ${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK} ${EXPECTED} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${PROGRAM} printed another conversion than ${EXPECTED}: see ${WORK}")
endif()
