# Keeps the OPTIONS section of a help2man page to its options: a group of
# options (a subsection whose first paragraph is an option) stays; the notes
# that follow the options in --help (keys, data files, exit status) go, as
# the page has sections of their own for them.
{ line[NR] = $0 }
END {
  for (i = 1; i <= NR; i++) {
    if (line[i] ~ /^\.SH /) {
      skip = 0
      options = line[i] == ".SH OPTIONS"
    } else if (options && !skip) {
      if (line[i] ~ /^\.PP/) skip = 1
      if (line[i] ~ /^\.SS / && !(line[i + 1] ~ /^\.(TP|HP)$/ && line[i + 2] ~ /^\\fB\\-/)) skip = 1
    }
    if (!skip) print line[i]
  }
}
