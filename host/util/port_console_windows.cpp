#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "host/util/port_console.h"
#include "host/util/port_text.h"

namespace vpc {

namespace {

// Windows 10 1903 is the first to take the manifest's UTF-8 code page,
// which the arguments, paths and environment rely on; an older one keeps
// its own, and says which.
Problem too_old_windows() {
  const UINT codepage = GetACP();
  if (codepage == CP_UTF8) return std::nullopt;
  std::string version;
  using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);  // what the system is, not what the manifest claims
  const auto get = reinterpret_cast<RtlGetVersion>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (get && get(&v) == 0) {
    version = std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion) + " build " +
              std::to_string(v.dwBuildNumber) + ", ";
  }
  return "this needs Windows 10 version 1903 or later, for its UTF-8 code page (this is Windows " + version +
         "code page " + std::to_string(codepage) + ")";
}

// Once the console is let go, the message lines of the run are kept here
// for the message box (from any thread).
bool g_let_go = false;
std::mutex g_kept_mutex;
std::string g_kept;
UINT g_console_codepage = 0;

// A console made for this process alone, that standard error writes to:
// Explorer's start, not a prompt's (the prompt is a second process on it)
// nor output that is redirected (a file or a pipe is no console window).
bool alone_on_a_console() {
  DWORD mode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode)) return false;
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

// Standard output and error to the null device before the console goes:
// their console handles die with it.
void let_the_console_go() {
  std::fflush(stdout);
  std::fflush(stderr);
  const int null = _open("NUL", _O_WRONLY | _O_BINARY);
  if (null < 0) return;  // the console stays: still readable
  const bool moved = _dup2(null, _fileno(stdout)) == 0 && _dup2(null, _fileno(stderr)) == 0;
  _close(null);
  if (!moved) return;
  SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
  SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
  g_let_go = true;
  FreeConsole();
}

void restore_codepage() {
  if (g_console_codepage) SetConsoleOutputCP(g_console_codepage);
}

}  // namespace

Problem prepare_console(bool windowed) {
  if (auto problem = too_old_windows()) return problem;
  // The messages are UTF-8, written to the console as UTF-8 whatever its
  // code page; the prompt gets its own back at the end.
  if (const UINT codepage = GetConsoleOutputCP(); codepage && codepage != CP_UTF8) {
    g_console_codepage = codepage;
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(restore_codepage);
  }
  if (windowed && alone_on_a_console()) let_the_console_go();
  return std::nullopt;
}

void write_message_line(const std::string& line) {
  if (g_let_go) {
    const std::lock_guard<std::mutex> lock(g_kept_mutex);
    if (g_kept.size() < 16384) g_kept += line + "\n";
    return;
  }
  HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr)));
  DWORD mode = 0;
  if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode)) {
    std::fflush(stderr);
    const std::wstring text = wide_from_utf8(line + "\n");
    DWORD written = 0;
    if (WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return;
  }
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
}

void console_finished(const char* program, int status) {
  if (!g_let_go || status == 0) return;
  std::string text;
  {
    const std::lock_guard<std::mutex> lock(g_kept_mutex);
    text = g_kept;
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (text.empty()) text = std::string(program) + " ended with status " + std::to_string(status);
  MessageBoxW(nullptr, wide_from_utf8(text).c_str(), wide_from_utf8(program).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace vpc
