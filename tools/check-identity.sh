#!/usr/bin/env bash
# The outputs users see, byte for byte: the hash logs, WAVs, recordings and
# standard output of both programs' runs on the demo data, against the
# checksums in tests/reference/outputs.sha256. Each run and each of its
# files is a CTest test of BUILD_DIR (Outputs.*, tests/CMakeLists.txt).
#   tools/check-identity.sh BUILD_DIR            runs those tests
#   tools/check-identity.sh BUILD_DIR --update   runs the runs and writes the checksums anew
# A change that alters the outputs on purpose updates the checksums in a
# commit of its own that names the change.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: check-identity.sh BUILD_DIR [--update]}" && pwd)"
ref="$here/tests/reference/outputs.sha256"
if [ "${2:-}" != --update ]; then
  exec ctest --test-dir "$build" -R '^Outputs\.' -j"$(nproc)" --output-on-failure
fi
rm -rf "$build/tests/outputs" && mkdir "$build/tests/outputs"
ctest --test-dir "$build" -R '^Outputs\.Run\.' -j"$(nproc)" --output-on-failure >/dev/null ||
  { echo "check-identity: a run failed (ctest --test-dir $build -R Outputs.Run)" >&2; exit 1; }
for dir in "$build"/tests/outputs/*/; do (cd "$dir" && sha256sum -- *); done | LC_ALL=C sort -k2 >"$ref"
echo "check-identity: wrote $(wc -l <"$ref") checksums to $ref"
