# Checks the resources of t3dconv.exe: the version information Explorer
# shows (the version, the product, the licence), the icon, and the
# application manifest (long paths, the supported Windows versions, the
# UTF-8 code page).
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DPROGRAM=t3dconv.exe -DVERSION=0.3.0
#         -P check-windows-resources.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
string(FIND "${headers}" "The .rsrc Resource Directory section:" resources)
if(resources EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} has no resources")
endif()
string(SUBSTRING "${headers}" ${resources} -1 headers)
# The types of resource, as <winuser.h> numbers them.
foreach(type "0x000003;icon" "0x00000e;icon group" "0x000010;version information" "0x000018;manifest")
  list(GET type 0 id)
  list(GET type 1 name)
  if(NOT headers MATCHES "\n[0-9a-f]+   Entry: ID: ${id},")
    message(FATAL_ERROR "${PROGRAM} has no ${name} resource (type ${id})")
  endif()
endforeach()

file(STRINGS ${PROGRAM} manifest REGEX "longPathAware|supportedOS|activeCodePage|asInvoker")
foreach(setting "<longPathAware[^>]*>true<" "supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\""
                "<activeCodePage[^>]*>UTF-8<" "level=\"asInvoker\"")
  if(NOT manifest MATCHES "${setting}")
    message(FATAL_ERROR "the manifest of ${PROGRAM} lacks ${setting}")
  endif()
endforeach()

# The version information's strings are UTF-16 (compared as hexadecimal
# digits, which hold nothing a regular expression would read), each a key
# and its value,
# which follows the key's final NUL after padding to a multiple of four
# bytes.
function(utf16_hex text out)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${out} ${hex} PARENT_SCOPE)
endfunction()
file(READ ${PROGRAM} program HEX)
foreach(value "ProductName;t3dconv" "ProductVersion;${VERSION}" "FileVersion;${VERSION}"
              "OriginalFilename;t3dconv.exe" "LegalCopyright;Copyright (c) 2026 The t3dconv authors. MIT License: see LICENSE.txt")
  list(GET value 0 key)
  list(GET value 1 want)
  utf16_hex("${key}" key_hex)
  utf16_hex("${want}" want_hex)
  if(NOT program MATCHES "${key_hex}0000(0000)?${want_hex}")
    message(FATAL_ERROR "the version information of ${PROGRAM} does not give ${key} as '${want}'")
  endif()
endforeach()
