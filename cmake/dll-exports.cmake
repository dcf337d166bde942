# Writes the .def file that makes t3dconv.dll export what the ELF shared
# library exports: the functions and data defined in namespace t3dconv (the
# C++ header's) and the C functions named t3dconv_... (the C header's), and
# nothing of the library's insides. MinGW's linker would otherwise export
# every global symbol. With C_DEF, also writes the .def of the C functions
# alone, from which a Visual C++ user's import library is made.
#
#   cmake -DNM=nm -DOBJECTS=LIST_FILE -DDEF=OUTPUT [-DC_DEF=OUTPUT] -P dll-exports.cmake
#
# LIST_FILE holds the library's object files as a CMake list.
file(READ ${OBJECTS} objects)
execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${objects}
  OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" lines "${symbols}")
set(exports)
set(c_exports)
foreach(line IN LISTS lines)
  # Mangled names in namespace t3dconv start _ZN7t3dconv, or _ZNK7t3dconv
  # for const member functions. Weak definitions (W, V) are inline
  # functions and templates that every user compiles for itself. The C
  # functions are defined in the text section (T) under their own names:
  # 64-bit Windows puts no underscore before them.
  if(line MATCHES "^(_ZNK?7t3dconv[^ ]*) [TDBR] ")
    list(APPEND exports ${CMAKE_MATCH_1})
  elseif(line MATCHES "^(t3dconv_[a-z0-9_]+) T ")
    list(APPEND c_exports ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT exports OR NOT c_exports)
  message(FATAL_ERROR "No symbol of namespace t3dconv, or no C function t3dconv_..., in ${objects}")
endif()
foreach(list exports c_exports)
  list(REMOVE_DUPLICATES ${list})
  list(SORT ${list})
endforeach()
list(JOIN c_exports "\n  " c_lines)
list(APPEND exports ${c_exports})
list(JOIN exports "\n  " lines)
file(WRITE ${DEF} "EXPORTS\n  ${lines}\n")
if(C_DEF)
  file(WRITE ${C_DEF} "LIBRARY t3dconv.dll\nEXPORTS\n  ${c_lines}\n")
endif()
