// Environment variables as UTF-8 text. On Windows the environment is read
// through its wide-character form, so a folder with a Japanese name in TMPDIR
// or TREVALO_HOME comes through whatever the system's code page.
#pragma once

#include <optional>
#include <string>

namespace trevalo::env {

// The variable's value; nullopt when it is not set.
std::optional<std::string> Get(const char* name);

// Sets the variable; nullopt removes it.
void Set(const char* name, const std::optional<std::string>& value);

}  // namespace trevalo::env
