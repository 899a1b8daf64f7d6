# The virtual PC reaches the system it runs on only through its host
# (pc/host_system.h): no file, environment, stream, clock or sleep call of
# the C or C++ library in pc/, and no #if on which system it is built for
# (a CPU feature's is fine). Comments are not read.
#   cmake -DSRC=<source folder> -P cmake/PcKnowsNoHost.cmake
# Each such use is one line on standard error; any makes it fail.
cmake_minimum_required(VERSION 3.20)

# C library functions that have no other meaning here.
set(c_calls "fopen|freopen|fread|fwrite|fclose|fseek|ftell|fgetc|fgets|fputc|fputs|fprintf|printf|puts|putchar"
  "|scanf|fscanf|fflush|tmpfile|getenv|setenv|putenv|unsetenv|localtime|localtime_r|gmtime|mktime|strftime"
  "|opendir|readdir|closedir|nanosleep|usleep|clock_gettime|gettimeofday|popen|execv|execvp|fork|_wfopen|_wgetenv")
string(JOIN "" c_calls ${c_calls})
# Names the PC uses for its own members too: a use of the library's is
# one qualified as the library's (::read, std::time).
set(qualified_calls "stat|fstat|lstat|open|read|write|close|access|chdir|getcwd|time|clock|system|rename|sleep|exit")
set(patterns
  "(^|[^A-Za-z0-9_.>:])(std::)?(${c_calls})[ \t]*\\("
  "(^|[^A-Za-z0-9_])(::|std::)(${qualified_calls})[ \t]*\\("
  "std::(chrono|this_thread|filesystem|cout|cerr|clog|cin|ifstream|ofstream|fstream)"
  "(^|[^A-Za-z0-9_])(stdin|stdout|stderr)([^A-Za-z0-9_]|$)"
  "#[ \t]*include[ \t]*<(fstream|iostream|filesystem|chrono|thread|ctime|time\\.h|unistd\\.h|dirent\\.h|fcntl\\.h|windows\\.h|io\\.h|sys/[a-z_]+\\.h|emscripten[^>]*)>"
  "#[ \t]*(if|ifdef|ifndef|elif).*(_WIN32|_WIN64|__MINGW|_MSC_VER|__linux|__unix|__APPLE__|__EMSCRIPTEN__|__FreeBSD__|__CYGWIN__|_POSIX)")

set(found 0)
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/pc/*.h ${SRC}/pc/*.cpp)
foreach(file ${files})
  file(STRINGS ${SRC}/${file} lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "//.*$" "" code "${line}")
    foreach(pattern IN LISTS patterns)
      if(code MATCHES "${pattern}")
        string(STRIP "${code}" shown)
        message(NOTICE "${file}: reaches the system itself: ${shown}")
        math(EXPR found "${found} + 1")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
if(found GREATER 0)
  message(FATAL_ERROR "${found} lines of pc/ reach the system without the host")
endif()
