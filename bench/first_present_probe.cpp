// Loaded with LD_PRELOAD into a program under measurement: notes the time
// (CLOCK_MONOTONIC nanoseconds) of the first SDL_RenderPresent in the file
// named by QZ_FIRST_PRESENT_STAMP, then passes every call on to SDL.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

struct SDL_Renderer;

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  static const auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  static bool noted = false;
  if (real) real(renderer);
  if (noted) return;
  noted = true;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  if (const char* path = std::getenv("QZ_FIRST_PRESENT_STAMP")) {
    if (std::FILE* f = std::fopen(path, "w")) {
      std::fprintf(f, "%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
      std::fclose(f);
    }
  }
}
