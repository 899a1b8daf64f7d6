#!/usr/bin/env bash
# Runs a command on a private Xvfb (start_xvfb of tests/steps.sh); exit
# status 77, CTest's "skipped", on a machine without a server.
set -euo pipefail
. "$(dirname "$0")/steps.sh"
start_xvfb || exit
"$@"
