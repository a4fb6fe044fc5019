// Sets an environment variable for the life of a test object and puts the
// old value back (or removes the variable) afterwards.
#pragma once

#include <optional>
#include <string>

#include "platform/env.h"

namespace trevalo::testing {

class ScopedEnv {
 public:
  // A null value removes the variable for the scope.
  ScopedEnv(const char* name, const char* value) : name_(name), old_(env::Get(name)) {
    env::Set(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
  ~ScopedEnv() { env::Set(name_, old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The variable that moves the registry stand-in's folder: the application
// data folder on Windows, the configuration home on Linux.
#ifdef _WIN32
inline constexpr const char* kConfigHomeVariable = "APPDATA";
#else
inline constexpr const char* kConfigHomeVariable = "XDG_CONFIG_HOME";
#endif

}  // namespace trevalo::testing
