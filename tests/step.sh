#!/usr/bin/env bash
# Runs one step of tests/steps.sh as a command (a CTest test's), e.g.
#   step.sh real_clock_keeps_wall_time WINDOWS_APP
set -uo pipefail
. "$(dirname "$0")/steps.sh"
"$@"
