# Checks that the manual of the Windows .zip speaks of Windows: none of the
# passages on what only Linux and other POSIX systems have, and examples
# with Windows paths.
#   cmake -DTEXT=t3dconv.txt -P check-windows-manual.cmake
file(READ ${TEXT} text)
# The text is filled and adjusted: words are looked for across line ends
# and the blanks that adjusting puts between them.
string(REGEX REPLACE "[ \r\n]+" " " text "${text}")
set(linux_only umask set-user-ID set-group-ID "symbolic link" "hard link" "owner and group" "pipe into"
  "maps/" "mkdir" "xargs" "iconv" " jq " "/dev/" "try 't3dconv --help'" "Permission denied"
  "No space left on device")
foreach(words IN LISTS linux_only)
  string(FIND "${text}" "${words}" at)
  if(NOT at EQUAL -1)
    string(SUBSTRING "${text}" ${at} 200 context)
    message(FATAL_ERROR "${TEXT} speaks of Linux: \"${words}\" in\n${context}")
  endif()
endforeach()
set(windows_ways "maps\\e2.t3d" "maps\\*.t3d" "is open in another program" "read-only" "What became of each map"
  "try 't3dconv /?'" "Unicode big endian" "if errorlevel 1 if not errorlevel 2 set failed=1")
foreach(words IN LISTS windows_ways)
  string(FIND "${text}" "${words}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TEXT} does not say \"${words}\"")
  endif()
endforeach()
