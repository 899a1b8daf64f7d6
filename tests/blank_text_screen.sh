# Sourced by the window tests: $blank_text_screen, the hash log's value for
# the blank text screen a mode set leaves (80 x 25 cells of a blank in
# attribute 7), hashed as frames are: FNV-1a over 64-bit little-endian
# words, folded by h ^ h >> 29 (bash's integers wrap as those do).
h=$((0xcbf29ce484222325)) cells=$((0x0720072007200720))
for ((i = 0; i < 80 * 25 * 2 / 8; i++)); do h=$(((h ^ cells) * 0x100000001b3)); done
blank_text_screen=$(printf '%016x' $((h ^ ((h >> 29) & 0x7FFFFFFFF))))
unset h cells i
