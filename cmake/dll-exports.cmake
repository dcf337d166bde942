# Writes the .def file that makes t3dconv.dll export what the ELF shared
# library exports: the functions and data defined in namespace t3dconv (the
# public header's), and nothing of the library's insides. MinGW's linker
# would otherwise export every global symbol.
#
#   cmake -DNM=nm -DOBJECTS=LIST_FILE -DDEF=OUTPUT -P dll-exports.cmake
#
# LIST_FILE holds the library's object files as a CMake list.
file(READ ${OBJECTS} objects)
execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${objects}
  OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" lines "${symbols}")
set(exports)
foreach(line IN LISTS lines)
  # Mangled names in namespace t3dconv start _ZN7t3dconv, or _ZNK7t3dconv
  # for const member functions. Weak definitions (W, V) are inline
  # functions and templates that every user compiles for itself.
  if(line MATCHES "^(_ZNK?7t3dconv[^ ]*) [TDBR] ")
    list(APPEND exports ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT exports)
  message(FATAL_ERROR "No symbol of namespace t3dconv in ${objects}")
endif()
list(REMOVE_DUPLICATES exports)
list(SORT exports)
list(JOIN exports "\n  " exports)
file(WRITE ${DEF} "EXPORTS\n  ${exports}\n")
