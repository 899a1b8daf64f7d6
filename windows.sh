#!/usr/bin/env bash
# Builds the Windows version with MinGW-w64 and packs it:
# build-win/tolvane-win64.zip holds intro.exe, ending.exe, qztool.exe, the
# DLLs they need, the demo data, a user's guide and every licence, and
# build-win/tolvane-win64-source.zip its corresponding source. The
# libraries are cross-built from Debian's source packages into a cache
# outside the clone (tools/windows-deps.sh; reused by the next run); the
# demo data comes from the native build. The Windows suite is built too:
# `ctest --test-dir build-win` runs it under Wine (tests/windows/).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/build-win"
[ "${QZ_SKIP_SETUP:-0}" = 1 ] || "$here/tools/setup-debian.sh" windows

# The demo data, made by the native build.
cmake -S "$here" -B "$here/build" >/dev/null
cmake --build "$here/build" --target demo_data -j"$(nproc)" >/dev/null

prefix="$(nice -n 10 "$here/tools/windows-deps.sh" | tail -n1)"

# The configuration is CMakePresets.json's `windows`.
mkdir -p "$build"
(cd "$here" && cmake --preset windows -DQZ_WIN_DEPS="$prefix") >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
(cd "$here" && nice -n 10 cmake --build --preset windows -j"$(nproc)")

"$here/tools/windows-pack.sh" "$build" "$prefix"
"$here/tools/windows-source.sh" "$build" "$prefix"
