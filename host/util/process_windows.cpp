#include <windows.h>

#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

#include "host/util/port_text.h"
#include "host/util/process.h"

namespace vpc {

namespace {

// One argument as the C runtime's parser reads it back: quoted when it
// has blanks or quotes, backslashes doubled before a quote.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

bool is_batch_file(const std::wstring& path) {
  if (path.size() < 4) return false;
  std::wstring ext = path.substr(path.size() - 4);
  for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
  return ext == L".bat" || ext == L".cmd";
}

// The command interpreter reads a batch file's line again: an argument
// with anything it would act on is refused rather than escaped.
bool safe_for_batch(const std::wstring& arg) {
  return arg.find_first_of(L"\"%^&|<>!()\r\n") == std::wstring::npos;
}

}  // namespace

// Windows has no exec: the program runs as a child, waited for, and its
// exit status becomes this process's own.
std::string replace_process(const std::string& path, const std::vector<std::string>& args) {
  const std::wstring program = wide_from_utf8(path);
  std::wstring application = program, line;
  if (is_batch_file(program)) {
    wchar_t system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return "no command interpreter";
    application = std::wstring(system) + L"\\cmd.exe";
    line = L"cmd.exe /d /s /c \"" + quoted(program);
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::wstring arg = wide_from_utf8(args[i]);
      if (!safe_for_batch(arg)) return "a batch file cannot take the argument " + args[i] + " as it stands";
      line += L" " + quoted(arg);
    }
    line += L"\"";
  } else {
    line = quoted(args.empty() ? program : wide_from_utf8(args[0]));
    for (std::size_t i = 1; i < args.size(); ++i) line += L" " + quoted(wide_from_utf8(args[i]));
  }
  std::fflush(nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  std::vector<wchar_t> writable(line.begin(), line.end());
  writable.push_back(L'\0');
  if (!CreateProcessW(application.c_str(), writable.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &child)) {
    return system_error_text(GetLastError());
  }
  CloseHandle(child.hThread);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  ExitProcess(status);  // the started program's end is this one's, as after an exec
}

// Windows' own search (the program's folder, the current one, the
// system's, then PATH), with .exe added to a name that has no extension.
std::string search_and_replace_process(const std::vector<std::string>& words) {
  if (words.empty()) return "no command";
  const std::wstring name = wide_from_utf8(words[0]);
  std::wstring found(MAX_PATH, L'\0');
  DWORD n = SearchPathW(nullptr, name.c_str(), L".exe", static_cast<DWORD>(found.size()), found.data(), nullptr);
  if (n > found.size()) {
    found.resize(n);
    n = SearchPathW(nullptr, name.c_str(), L".exe", static_cast<DWORD>(found.size()), found.data(), nullptr);
  }
  if (n == 0) return system_error_text(GetLastError());
  found.resize(n);
  return replace_process(utf8_from_wide(found), words);
}

}  // namespace vpc
