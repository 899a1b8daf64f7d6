#!/bin/sh
# tolvane-intro and tolvane-ending: the installed programs, started as the
# suite's launcher starts them. The launch argument QZ is added when the
# command line has none. The data folder is added when neither the command
# line (--data) nor the configuration file (data=) names one: the user's
# own files when ${XDG_DATA_HOME:-~/.local/share}/tolvane holds a QZ.FNT
# (in any case, as the programs look names up), else the demo data.
# --help, --version and --write-config get neither: they start no run, and
# the settings written are the user's own.
here=$(dirname "$(readlink -f "$0")")
name=$(basename "$0")
program="$here/../lib/games/tolvane/${name#tolvane-}"

# The options that take no value; every other --name without "=" takes
# the next word as its value.
flags=" -h --help --version --write-config --fullscreen --exact-keys --subtitles "

launch_argument=no data_given=no answer_only=no config=""
expect_value=""
rest_are_arguments=no
for word in "$@"; do
  if [ "$rest_are_arguments" = yes ]; then
    launch_argument=yes
  elif [ -n "$expect_value" ]; then
    [ "$expect_value" = --config ] && config="$word"
    expect_value=""
  else
    case "$word" in
      --) rest_are_arguments=yes ;;
      -h|--help|--version|--write-config|--write-config=*) answer_only=yes ;;
      --data=*) data_given=yes ;;
      --config=*) config="${word#--config=}" ;;
      --*=*) ;;
      -?*)
        [ "$word" = --data ] && data_given=yes
        case "$flags" in
          *" $word "*) ;;
          *) expect_value="$word" ;;
        esac
        ;;
      *) launch_argument=yes ;;
    esac
  fi
done

[ "$answer_only" = yes ] && exec "$program" "$@"

# $1 made absolute when it is not (XDG: a relative value is ignored).
xdg_folder() {
  case "$1" in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s\n' "$2" ;;
  esac
}

if [ -z "$config" ]; then
  config="$(xdg_folder "${XDG_CONFIG_HOME:-}" "$HOME/.config")/tolvane/tolvane.conf"
fi
# A data= line with a value (data="" is the default: the current folder).
if [ -f "$config" ] &&
   grep -Eq "^[[:space:]]*data[[:space:]]*=[[:space:]]*(\"[^\"]|'[^']|[^\"'[:space:]#])" "$config"; then
  data_given=yes
fi

[ "$launch_argument" = yes ] || set -- "$@" QZ
if [ "$data_given" = yes ]; then
  exec "$program" "$@"
fi
own="$(xdg_folder "${XDG_DATA_HOME:-}" "$HOME/.local/share")/tolvane"
if [ -d "$own" ] && [ -n "$(find -L "$own" -maxdepth 1 -type f -iname qz.fnt -print -quit)" ]; then
  data="$own"
else
  data="$here/../share/tolvane/demo-data"
fi
exec "$program" --data="$data" "$@"
