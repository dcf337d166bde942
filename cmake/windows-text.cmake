# Turns a UTF-8 text file into one for Windows: CR LF line ends, and a
# byte-order mark when it holds characters beyond ASCII, so that every
# Notepad reads it as UTF-8. Typographic quotes become plain ones.
#   cmake -DIN=<file> -DOUT=<file> -P windows-text.cmake
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(REPLACE "“" "\"" text "${text}")
string(REPLACE "”" "\"" text "${text}")
string(REPLACE "‘" "'" text "${text}")
string(REPLACE "’" "'" text "${text}")
if(NOT text MATCHES "^[\t\r\n -~]*$")
  string(ASCII 239 187 191 byte_order_mark)
  string(PREPEND text "${byte_order_mark}")
endif()
file(WRITE ${OUT} "${text}")
