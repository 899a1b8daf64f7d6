// The data files a program can do without: when one is missing or not as
// the program reads it, the program goes on as it always did (a black
// picture, no sprite, silence) and the user hears of it once per file, on
// standard error ("OPEN1.PCX is missing: the opening picture stays black").
#pragma once

// Says once per run what becomes of the file `name` (one of the optional
// data files) that could not be used.
void note_unusable_file(const char* name);
