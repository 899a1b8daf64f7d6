/* A stand-in for the game or the demo that intro starts: writes the
   arguments it got, one a line, to started.txt in the current folder and
   ends with status 7. */
#include <stdio.h>

int main(int argc, char** argv) {
  FILE* f = fopen("started.txt", "wb");
  if (!f) return 1;
  for (int i = 1; i < argc; ++i) fprintf(f, "%s\n", argv[i]);
  fclose(f);
  return 7;
}
