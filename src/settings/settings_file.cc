// Location, readers and writer of the settings file.
#include "settings/settings_file.h"

#include <cctype>
#include <cstdlib>

#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace trevalo {

thread_local std::string qv_IniPath;

namespace {
thread_local std::string g_override;
}

void SetSettingsFileOverride(const std::string& path) { g_override = path; }
const std::string& SettingsFilePath() { return g_override.empty() ? qv_IniPath : g_override; }

namespace {

// The registry read hands over a buffer of this many characters.
constexpr std::size_t kRegistryBuffer = 256;
// The length of "/trevalo.DLL" and of "/trevalo.ini".
constexpr std::size_t kFileNameLength = 12;

std::optional<SettingEntries> ReadSection(const char* section) {
  profile::SectionRead r = profile::ReadSection(SettingsFilePath(), section, kSettingsBufferSize);
  if (r.count == 0) {
    CurrentUi().MsgBox(kMsgIniUnreadable);
    return std::nullopt;
  }
  return std::move(r.entries);
}

}  // namespace

std::string qv_InstallFolder() {
  std::optional<registry::Value> v =
      registry::Query(registry::Hive::kLocalMachine, registry::kAppPathsKey, "");
  if (!v || v->type != registry::kRegSz) return "";
  std::string path = v->data.substr(0, v->data.find('\0'));
  if (path.size() + 1 > kRegistryBuffer) return "";
  std::size_t chars = text::Length(path);
  // The value names the add-in's own file; the folder is the path without
  // that file name, cut by length alone.
  if (chars < kFileNameLength) return "";
  return std::string(text::LeftChars(path, chars - kFileNameLength));
}

std::optional<SettingEntries> qv_ReadUserSection() { return ReadSection("UserSection"); }

std::optional<SettingEntries> qv_ReadDefaultSection() { return ReadSection("DefaultSection"); }

bool qv_WriteUserSection(const SettingEntries& entries) {
  if (!profile::WriteSection(SettingsFilePath(), "UserSection", entries)) {
    CurrentUi().MsgBox(kMsgIniUnwritable);
    return false;
  }
  return true;
}

SettingEntry SplitEntry(std::string_view item) {
  std::size_t eq = item.find('=');
  if (eq == std::string_view::npos) return {std::string(item), ""};
  std::string_view rest = item.substr(eq + 1);
  return {std::string(item.substr(0, eq)), std::string(rest.substr(0, rest.find('=')))};
}

bool ReadBool(std::string_view value) {
  std::string v = text::Trim(value);
  for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (v == "true") return true;
  if (v.empty()) return false;
  char* end = nullptr;
  double d = std::strtod(v.c_str(), &end);
  return end && *end == '\0' && d != 0;
}

}  // namespace trevalo
