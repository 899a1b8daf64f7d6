# Writes the man page OUT (gzip-compressed) for PAGE: help2man reads the
# options from PROGRAM's --help; the name, synopsis, description, keys,
# files and exit status come from INCLUDE (packaging/man/PAGE.h2m). The page
# is dated from the last commit of SRC (outside a clone: SOURCE_DATE_EPOCH,
# else the include file's date).
# Called as cmake -DHELP2MAN= -DPROGRAM= -DPAGE= -DVERSION= -DINCLUDE= -DFILTER= -DSRC= -DOUT= -P ManPage.cmake
execute_process(COMMAND git -C "${SRC}" log -1 --format=%ct
  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT date MATCHES "^[0-9]+$")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(date "$ENV{SOURCE_DATE_EPOCH}")
  else()
    file(TIMESTAMP "${INCLUDE}" date "%s" UTC)
  endif()
endif()

# The help as a new user sees it: the default folders under ~, in English.
set(ENV{SOURCE_DATE_EPOCH} "${date}")
set(ENV{HOME} "~")
set(ENV{LC_ALL} "C")
unset(ENV{XDG_CONFIG_HOME})
unset(ENV{XDG_PICTURES_DIR})
set(raw "${OUT}.raw")
execute_process(COMMAND "${HELP2MAN}" --no-info --no-discard-stderr
                        "--version-string=${PAGE} (Tolvane) ${VERSION}" "--include=${INCLUDE}"
                        "--output=${raw}" "${PROGRAM}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAM}")
endif()

# The OPTIONS section keeps the options only (packaging/man/options-only.awk).
execute_process(COMMAND awk -f "${FILTER}" "${raw}" OUTPUT_FILE "${OUT}.page" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot filter ${raw}")
endif()
file(REMOVE "${raw}")
execute_process(COMMAND gzip -9nf "${OUT}.page" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${OUT}.page")
endif()
file(RENAME "${OUT}.page.gz" "${OUT}")
