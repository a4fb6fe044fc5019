// Environment variables: the C library's own on Linux, the wide-character
// ones on Windows.
#include "platform/env.h"

#include <cstdlib>

#ifdef _WIN32
#include "platform/wide.h"
#endif

namespace trevalo::env {

#ifdef _WIN32

// The process's environment is the one that holds empty variables (the C
// library's copy cannot); it is also what child processes get.
std::optional<std::string> Get(const char* name) {
  const std::wstring n = wide::Widen(name);
  std::wstring value(256, L'\0');
  while (true) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD size =
        ::GetEnvironmentVariableW(n.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (size == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    if (size < value.size()) {
      value.resize(size);
      return wide::Narrow(value);
    }
    value.resize(size);
  }
}

void Set(const char* name, const std::optional<std::string>& value) {
  // The C library's copy too (it reads TZ from there): an empty value given
  // to it removes the variable, so the process's own is set after it.
  const std::wstring n = wide::Widen(name);
  const std::wstring v = value ? wide::Widen(*value) : std::wstring();
  ::_wputenv_s(n.c_str(), v.c_str());
  ::SetEnvironmentVariableW(n.c_str(), value ? v.c_str() : nullptr);
}

#else

std::optional<std::string> Get(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

void Set(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

#endif

}  // namespace trevalo::env
