// Environment variables: the C library's own on Linux, the wide-character
// ones on Windows.
#include "platform/env.h"

#include <cstdlib>

#ifdef _WIN32
#include "platform/wide.h"
#endif

namespace trevalo::env {

#ifdef _WIN32

std::optional<std::string> Get(const char* name) {
  const wchar_t* v = ::_wgetenv(wide::Widen(name).c_str());
  if (v == nullptr) return std::nullopt;
  return wide::Narrow(v);
}

void Set(const char* name, const std::optional<std::string>& value) {
  // An empty value given to _wputenv_s removes the variable; Windows keeps
  // empty variables only through SetEnvironmentVariableW.
  const std::wstring n = wide::Widen(name);
  ::_wputenv_s(n.c_str(), value ? wide::Widen(*value).c_str() : L"");
  if (value && value->empty()) ::SetEnvironmentVariableW(n.c_str(), L"");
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
