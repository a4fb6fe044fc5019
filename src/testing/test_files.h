// Folders and links for tests, the same on Linux and Windows.
#pragma once

#include <string>

namespace trevalo::testing {

// A new empty folder in the system's temporary folder, named `prefix` and a
// unique suffix; its path with "/" between the parts. Throws on failure.
std::string MakeTempDir(const std::string& prefix);

// Makes `link` a symbolic link to `target`; false when the system refuses
// (on Windows creating links needs a privilege or developer mode).
bool MakeSymlink(const std::string& target, const std::string& link);

// The reason given when MakeSymlink is refused.
inline constexpr const char* kNoSymlinks =
    "this system does not let the tests create symbolic links";

// Why a test of links cannot run under Wine: Wine 8 reports success but the
// link it makes names the Windows path as text and leads nowhere.
inline constexpr const char* kWineLinks = "Wine's symbolic links do not resolve";

}  // namespace trevalo::testing
