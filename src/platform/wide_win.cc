// UTF-8 <-> UTF-16 for the Windows calls, and their error messages.
#include "platform/wide.h"

namespace trevalo::wide {

// Calls the system twice: first with a null buffer and size 0 to learn the length in UTF-16 units,
// then to convert into a string of exactly that length, so the result holds no terminator of its
// own.
std::wstring Widen(std::string_view utf8) {
  // Empty input returns at once and never reaches either system call.
  if (utf8.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// Works like Widen in two passes; here n counts UTF-8 bytes, not characters.
std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

std::string ErrorMessage(DWORD code) {
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system puts the address of a buffer it allocates into
  // `text`, which is why &text is cast. The call returns the message length in wide characters, or
  // 0 on failure.
  const auto format = [&](DWORD language) {
    return ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                FORMAT_MESSAGE_IGNORE_INSERTS,
                            nullptr, code, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  };
  // English like the rest of the program's messages, else the user's language.
  DWORD n = format(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  // Language 0 leaves the choice of language to the system.
  if (n == 0) n = format(0);
  std::string message;
  if (n > 0 && text != nullptr) {
    message = Narrow(std::wstring_view(text, n));
    // Strips trailing line breaks, blanks and periods, so a message ending in ".\r\n" loses all
    // three characters.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
      message.pop_back();
    }
  }
  // The system-allocated buffer is released here whether or not narrowing produced any text.
  if (text != nullptr) ::LocalFree(text);
  // If both lookups fail, code 5 gives "Windows error 5".
  if (message.empty()) message = "Windows error " + std::to_string(code);
  return message;
}

}  // namespace trevalo::wide
