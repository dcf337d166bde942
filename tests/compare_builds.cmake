# Converts one map with two builds of t3dconv (this system's and another,
# t3dconv.exe under Wine) and checks that both write the same bytes, the
# same console output and exit with the same status.
#   -DREFERENCE=<binary> -DWORK=<scratch dir>
#   -DMAP=<map>, or -DMAKE_MAP=<bench/make_map> for a large generated map
# The other build is the one the command-line tests run: T3DCONV_CLI_BINARY
# in the environment, run through T3DCONV_CLI_EMULATOR when that is set.
# Without it there is nothing to compare with.
set(OTHER "$ENV{T3DCONV_CLI_BINARY}")
set(EMULATOR "$ENV{T3DCONV_CLI_EMULATOR}")
if(OTHER STREQUAL "")
  message(STATUS "no other build of t3dconv named (T3DCONV_CLI_BINARY): nothing to compare with")
  return()
endif()
if(DEFINED MAKE_MAP)
  set(name generated)
else()
  get_filename_component(name ${MAP} NAME_WE)
endif()
set(work ${WORK}/${name})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/reference ${work}/other)
if(DEFINED MAKE_MAP)
  execute_process(COMMAND ${MAKE_MAP} realistic 64 7 ${work}/reference/${name}.t3d RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_map exited with ${status}")
  endif()
  configure_file(${work}/reference/${name}.t3d ${work}/other/${name}.t3d COPYONLY)
else()
  configure_file(${MAP} ${work}/reference/${name}.t3d COPYONLY)
  configure_file(${MAP} ${work}/other/${name}.t3d COPYONLY)
endif()

foreach(side reference other)
  if(side STREQUAL reference)
    set(command ${REFERENCE})
  else()
    set(command ${EMULATOR} ${OTHER})
  endif()
  execute_process(COMMAND ${command} ${name}.t3d WORKING_DIRECTORY ${work}/${side}
                  OUTPUT_VARIABLE ${side}_out ERROR_VARIABLE ${side}_err RESULT_VARIABLE ${side}_status)
endforeach()
if(NOT reference_status STREQUAL other_status)
  message(FATAL_ERROR "exit status ${reference_status} here, ${other_status} there: ${other_err}")
endif()
if(NOT reference_out STREQUAL other_out OR NOT reference_err STREQUAL other_err)
  message(FATAL_ERROR "console output differs:\n--- here\n${reference_out}${reference_err}"
                      "--- there\n${other_out}${other_err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${work}/reference/${name}-Unreal.t3d
                        ${work}/other/${name}-Unreal.t3d RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the converted maps differ: ${work}/reference/${name}-Unreal.t3d and ${work}/other/...")
endif()
file(SIZE ${work}/other/${name}-Unreal.t3d size)
file(SHA256 ${work}/other/${name}-Unreal.t3d hash)
message(STATUS "${name}-Unreal.t3d: ${size} bytes, SHA-256 ${hash} from both builds")
file(REMOVE_RECURSE ${work})
