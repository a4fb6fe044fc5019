// A small stand-in for the system registry: the values the add-in reads and
// the values its registration records.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trevalo::registry {

enum class Hive { kLocalMachine, kCurrentUser, kClassesRoot };

constexpr int kRegSz = 1;
constexpr int kRegDword = 4;

struct Value {
  int type = kRegSz;
  std::string data;
};

// The App Paths key of the add-in's own file.
inline constexpr const char* kAppPathsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\trevalo.DLL";

// Reads a value ("" names the default value). The App Paths key answers the
// folder of the running program (or TREVALO_HOME) followed by "/trevalo.DLL".
std::optional<Value> Query(Hive hive, const std::string& key, const std::string& name);

// Records a value / removes a key with its values. Returns false on failure.
bool Set(Hive hive, const std::string& key, const std::string& name, const Value& v);
bool DeleteKey(Hive hive, const std::string& key);

// All values under a key, for tests and for `trevalo register`'s report.
std::vector<std::pair<std::string, Value>> Values(Hive hive, const std::string& key);

}  // namespace trevalo::registry
