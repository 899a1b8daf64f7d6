# The programs' and qztool's message lines go out through
# write_message_line (host/util/port_console.h), which writes them to a
# Windows console as UTF-16: a line written to standard error by hand shows
# its UTF-8 bytes in the console's code page there. Only the console port
# itself, the standard streams' set-up, the page (the browser's console
# reads UTF-8) and a generator run by the build may name standard error.
# Comments are not read.
#   cmake -DSRC=<source folder> -P cmake/MessageLines.cmake
# Each such use is one line on standard error; any makes it fail.
cmake_minimum_required(VERSION 3.20)

set(allowed host/util/port_console_posix.cpp host/util/port_console_windows.cpp host/util/port_files_posix.cpp
  host/util/port_files_windows.cpp apps/web_main.cpp apps/page_options.cpp)
set(pattern "(^|[^A-Za-z0-9_])(stderr|std::cerr|std::clog)([^A-Za-z0-9_]|$)")

set(found 0)
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/host/*.h ${SRC}/host/*.cpp ${SRC}/apps/*.h ${SRC}/apps/*.cpp
  ${SRC}/tools/qztool/*.h ${SRC}/tools/qztool/*.cpp ${SRC}/tools/lib/*.h ${SRC}/tools/lib/*.cpp)
list(REMOVE_ITEM files ${allowed})
foreach(file ${files})
  file(STRINGS ${SRC}/${file} lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "${pattern}")
      string(STRIP "${code}" shown)
      message(NOTICE "${file}: writes standard error itself: ${shown}")
      math(EXPR found "${found} + 1")
    endif()
  endforeach()
endforeach()
if(found GREATER 0)
  message(FATAL_ERROR "${found} lines write a message past write_message_line")
endif()
