#!/usr/bin/env bash
# The Debian package as a user gets it: made by cpack, unpacked into a
# temporary root, its launcher asked for the version and played headless
# on the installed demo data; its man pages and desktop entries there.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/tolvane_*.deb)
info=$(dpkg-deb --info "$deb")
grep -q "Depends: .*libsdl2" <<<"$info" || { echo "no dependency on SDL2 recorded"; exit 1; }
dpkg -x "$deb" "$work/root"
root="$work/root/usr"
for f in bin/tolvane-intro bin/tolvane-ending bin/qztool lib/tolvane/intro lib/tolvane/ending \
         share/man/man1/tolvane-intro.1 share/man/man1/tolvane-ending.1 share/man/man1/qztool.1 \
         share/applications/tolvane-intro.desktop share/icons/hicolor/128x128/apps/tolvane.png \
         share/tolvane/demo-data/QZ.FNT share/doc/tolvane/README.md; do
  [ -e "$root/$f" ] || { echo "the package lacks /usr/$f"; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root"/share/applications/*.desktop
fi
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
version=$("$root/bin/tolvane-intro" --version)
grep -q "^intro (Tolvane) " <<<"$version" || { echo "no version from the installed intro: $version"; exit 1; }
cd "$work"
"$root/bin/tolvane-intro" --video=headless --time-limit=3 --hash-log=h.log --audio=wav:s.wav
[ "$(wc -l <h.log)" -eq 211 ] || { echo "the installed intro did not play 3 s: $(wc -l <h.log) frames"; exit 1; }
pictures=$(awk '{print $3}' h.log | sort -u | wc -l)
[ "$pictures" -gt 1 ] || { echo "the installed intro showed one picture only"; exit 1; }
[ "$(stat -c %s s.wav)" -gt 100000 ] || { echo "no sound from the installed intro"; exit 1; }
# The recorder module is found beside the installed programs.
"$root/bin/tolvane-intro" --video=headless --time-limit=1 --record=r.mkv --record-size=320x240
[ "$(stat -c %s r.mkv)" -gt 1000 ] || { echo "no recording from the installed intro"; exit 1; }
echo "the package installs, says its version and plays its demo data"
