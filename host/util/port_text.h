// UTF-8, the programs' text, and the UTF-16 of Windows' wide calls.
#pragma once
#include <string>

namespace vpc {

std::wstring wide_from_utf8(const std::string& text);
std::string utf8_from_wide(const std::wstring& text);
// What Windows says of an error code (GetLastError()), in one line.
std::string system_error_text(unsigned long code);

}  // namespace vpc
