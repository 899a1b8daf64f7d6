#!/bin/sh
# tolvane-intro and tolvane-ending: the installed programs, started as the
# suite's launcher starts them (with its launch argument), in the data
# folder --data names; without it, the user's own files when they keep
# them in ${XDG_DATA_HOME:-~/.local/share}/tolvane, else the demo data.
here=$(dirname "$(readlink -f "$0")")
name=$(basename "$0")
program="$here/../lib/tolvane/${name#tolvane-}"
case " $* " in
  *" --data"*) exec "$program" "$@" QZ ;;
esac
own="${XDG_DATA_HOME:-$HOME/.local/share}/tolvane"
if [ -e "$own/QZ.FNT" ] || [ -e "$own/qz.fnt" ]; then
  data="$own"
else
  data="$here/../share/tolvane/demo-data"
fi
exec "$program" --data="$data" "$@" QZ
