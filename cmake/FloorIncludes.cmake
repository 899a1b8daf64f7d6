# The house's floors, as includes: a file includes only its own floor's
# headers and those of the floors below it. The build's links catch a
# climbing include that needs code from above; this catches one that
# needs a header only (a type, an inline function), which links anyway.
#   cmake -DSRC=<source folder> -P cmake/FloorIncludes.cmake
# Each climbing include is one line on standard error; any makes it fail.
cmake_minimum_required(VERSION 3.20)
set(below_pc pc)
set(below_engine pc engine)
set(below_flow pc engine flow)
set(below_host pc host)
set(below_apps pc engine flow host apps)
set(floors pc engine flow host apps tests tools bench fuzz assets)

set(climbs 0)
foreach(floor pc engine flow host apps)
  file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/${floor}/*.h ${SRC}/${floor}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${SRC}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX MATCH "\"([a-z_]+)/[^\"]*\"" quoted "${line}")
      set(top ${CMAKE_MATCH_1})
      if(top IN_LIST floors AND NOT top IN_LIST below_${floor})
        message(NOTICE "${file}: ${quoted} climbs from ${floor}/ to ${top}/")
        math(EXPR climbs "${climbs} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(climbs GREATER 0)
  message(FATAL_ERROR "${climbs} includes climb a floor")
endif()
