#!/bin/sh
# Runs a command, prints what it said (standard output and error as one
# stream, in order) and then "status N" with its exit status, and exits 0:
# the CTest test's PASS_REGULAR_EXPRESSION checks both at once. Standard
# input is empty (a prompt that waits for a key goes on at once).
#   status.sh [-o FILE] COMMAND...    -o: all of it to FILE instead
if [ "$1" = -o ]; then exec >"$2"; shift 2; fi
"$@" </dev/null 2>&1
echo "status $?"
