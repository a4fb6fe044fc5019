// Windows only: UTF-8 text to and from the UTF-16 the system's wide-character
// calls take, and the system's error messages as UTF-8. Include this instead
// of windows.h.
#pragma once

#ifdef _WIN32

#include <windows.h>

// windows.h names RemoveDirectoryA/W so, which would rename ours,
// files::RemoveDirectory; the wide call is used by its own name.
#undef RemoveDirectory

#include <string>
#include <string_view>

namespace trevalo::wide {

// Ill-formed UTF-8 or UTF-16 converts with U+FFFD in place of what is wrong;
// file names and messages only, never file contents.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The system's message for an error code (GetLastError()), as UTF-8.
std::string ErrorMessage(DWORD code);

}  // namespace trevalo::wide

#endif
