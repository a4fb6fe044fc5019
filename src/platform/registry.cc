// The registry stand-in. The add-in's App Paths value is worked out from
// where the program runs; everything else lives in a small profile file of
// the user's, one section per key and one "name=type:data" entry per value.
#include "platform/registry.h"

#ifdef _WIN32
#include <shlobj.h>

#include "platform/wide.h"
#else
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>

#include "platform/env.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace trevalo::registry {

namespace {

const char* HiveName(Hive hive) {
  switch (hive) {
    case Hive::kLocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case Hive::kCurrentUser:
      return "HKEY_CURRENT_USER";
    case Hive::kClassesRoot:
      return "HKEY_CLASSES_ROOT";
  }
  return "HKEY_UNKNOWN";
}

// Registry names compare without regard to ASCII case.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

#ifdef _WIN32

// On Windows the user's application-data folder (%APPDATA%): the stand-in
// never touches the real registry, whose add-in keys the real editor would
// act on.
std::string ConfigFolder() {
  if (const auto appdata = env::Get("APPDATA"); appdata && !appdata->empty()) {
    return files::FromNativePath(files::NativePath(*appdata)) + "/trevalo";
  }
  std::string folder;
  PWSTR path = nullptr;
  if (::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path) == S_OK) {
    folder = wide::Narrow(path);
  }
  ::CoTaskMemFree(path);
  return files::FromNativePath(files::NativePath(folder)) + "/trevalo";
}

// Makes the folder and any missing parents.
bool MakeFolders(const std::string& path) {
  if (files::IsDirectory(path)) return true;
  const std::string parent = files::DirName(path);
  if (parent != path && !MakeFolders(parent)) return false;
  return ::CreateDirectoryW(wide::Widen(path).c_str(), nullptr) || files::IsDirectory(path);
}

#else

std::string ConfigFolder() {
  // A relative XDG_CONFIG_HOME is invalid by its own rules and is ignored.
  if (const auto xdg = env::Get("XDG_CONFIG_HOME"); xdg && xdg->starts_with('/')) {
    return *xdg + "/trevalo";
  }
  std::string home;
  if (const auto h = env::Get("HOME"); h && !h->empty()) {
    home = *h;
  } else if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  return home + "/.config/trevalo";
}

// Makes the folder and any missing parents (mode 0700: the values are the
// user's own).
bool MakeFolders(const std::string& path) {
  if (files::IsDirectory(path)) return true;
  const std::string parent = files::DirName(path);
  if (parent != path && !MakeFolders(parent)) return false;
  return ::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && files::IsDirectory(path));
}

#endif

std::string StorePath() { return ConfigFolder() + "/registry.ini"; }

std::string Section(Hive hive, const std::string& key) {
  return std::string(HiveName(hive)) + "\\" + key;
}

// A stored entry "name=type:data"; nullopt when it is not one.
std::optional<std::pair<std::string, Value>> ParseEntry(const std::string& entry) {
  const std::size_t eq = entry.find('=');
  if (eq == std::string::npos) return std::nullopt;
  const std::size_t colon = entry.find(':', eq + 1);
  if (colon == std::string::npos) return std::nullopt;
  const std::string type = entry.substr(eq + 1, colon - eq - 1);
  if (type.empty() || type.find_first_not_of("0123456789") != std::string::npos ||
      type.size() > 9) {
    return std::nullopt;
  }
  return std::make_pair(entry.substr(0, eq), Value{std::stoi(type), entry.substr(colon + 1)});
}

std::vector<std::pair<std::string, Value>> StoredValues(Hive hive, const std::string& key) {
  std::vector<std::pair<std::string, Value>> values;
  for (const auto& entry : profile::ReadSection(StorePath(), Section(hive, key)).entries) {
    if (auto v = ParseEntry(entry)) values.push_back(std::move(*v));
  }
  return values;
}

bool IsAppPaths(Hive hive, const std::string& key) {
  return hive == Hive::kLocalMachine && SameName(key, kAppPathsKey);
}

bool HoldsSettings(const std::string& folder) {
  return files::IsRegularFile(folder + "/trevalo.ini");
}

// The install folder the App Paths value names: TREVALO_HOME when set (empty
// means none); else where the program runs when the settings file stands
// there (a build folder, or an unpacked copy); else the data folder of an
// installed program, relative to it and then as configured at build time;
// else the program's folder, where the add-in will report the file missing.
std::optional<std::string> InstallFolder() {
  if (const auto home = env::Get("TREVALO_HOME")) {
    if (home->empty()) return std::nullopt;
    try {
      return files::AbsolutePath(*home);
    } catch (const files::FileError&) {
      return *home;  // no working folder to resolve it against
    }
  }
  const std::string program = files::ProgramFolder();
  if (HoldsSettings(program)) return program;
  const std::string shared = files::AbsolutePath(program + "/../share/trevalo");
  if (HoldsSettings(shared)) return shared;
#ifdef TREVALO_DATADIR
  if (HoldsSettings(TREVALO_DATADIR)) return std::string(TREVALO_DATADIR);
#endif
  return program;
}

}  // namespace

std::optional<Value> Query(Hive hive, const std::string& key, const std::string& name) {
  if (IsAppPaths(hive, key) && name.empty()) {
    const auto folder = InstallFolder();
    if (!folder) return std::nullopt;
    return Value{kRegSz, *folder + "/trevalo.DLL"};
  }
  for (auto& [n, v] : StoredValues(hive, key)) {
    if (SameName(n, name)) return v;
  }
  return std::nullopt;
}

bool Set(Hive hive, const std::string& key, const std::string& name, const Value& v) {
  // A name with "=" could not be told from the type that follows it.
  if (name.find('=') != std::string::npos) return false;
  if (!MakeFolders(ConfigFolder())) return false;
  const std::string section = Section(hive, key);
  const std::string path = StorePath();
  const std::string typed_data = std::to_string(v.type) + ":" + v.data;
  std::vector<std::string> entries = profile::ReadSection(path, section).entries;
  bool replaced = false;
  for (auto& e : entries) {
    // A value set again under another spelling keeps its first spelling.
    const auto parsed = ParseEntry(e);
    if (parsed && SameName(parsed->first, name)) {
      e = parsed->first + "=" + typed_data;
      replaced = true;
      break;
    }
  }
  if (!replaced) entries.push_back(name + "=" + typed_data);
  return profile::WriteSection(path, section, entries);
}

bool DeleteKey(Hive hive, const std::string& key) {
  return profile::DeleteSection(StorePath(), Section(hive, key));
}

std::vector<std::pair<std::string, Value>> Values(Hive hive, const std::string& key) {
  auto values = StoredValues(hive, key);
  if (IsAppPaths(hive, key)) {
    // The default value is the worked-out one, as Query answers it.
    std::erase_if(values, [](const auto& nv) { return nv.first.empty(); });
    if (auto v = Query(hive, key, "")) values.insert(values.begin(), {"", *v});
  }
  return values;
}

}  // namespace trevalo::registry
