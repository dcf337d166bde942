# Readies the program that runs the binary under the command-line tests
# (T3DCONV_CLI_EMULATOR: the Windows build's wine-run) before them, and
# stops it after, so that each run does not pay Wine's start. Nothing to do
# when the tests run this build's binary on its own.
#   cmake -DACTION=--start|--stop -P emulator.cmake
set(emulator "$ENV{T3DCONV_CLI_EMULATOR}")
if(emulator STREQUAL "")
  return()
endif()
execute_process(COMMAND ${emulator} ${ACTION} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${emulator} ${ACTION} exited with ${status}")
endif()
