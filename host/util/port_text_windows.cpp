/*
 * Converts text between UTF-8 and UTF-16, and turns system error codes into UTF-8 messages by way
 * of the same conversion. Both converters ask Windows for the length first, then fill a string of
 * that size.
 */
#include <windows.h>

#include "host/util/port_text.h"

namespace vpc {

std::wstring wide_from_utf8(const std::string& text) {
  if (text.empty()) return {};
  // The explicit length means n counts no terminator, so the string holds just the text.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string utf8_from_wide(const std::wstring& text) {
  if (text.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string system_error_text(unsigned long code) {
  wchar_t* text = nullptr;
  // Windows allocates the buffer, so LocalFree must release it after the copy; on failure text
  // stays null and the number is reported.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string why = text ? utf8_from_wide(text) : "error " + std::to_string(code);
  LocalFree(text);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ' || why.back() == '.')) {
    why.pop_back();
  }
  return why;
}

}  // namespace vpc
