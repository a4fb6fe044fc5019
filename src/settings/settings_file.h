// The settings file "trevalo.ini" in the install folder: its location, the
// whole-section readers of "UserSection" and "DefaultSection", and the writer
// of "UserSection". Every reader call sees the file as it is at that moment
// (the profile layer only skips decoding a file that has not changed).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevalo {

// The entry lines of one section, in file order.
using SettingEntries = std::vector<std::string>;

// Full path of the settings file, set at connection; per thread, as qv_VBE,
// so that parallel workers can each use the settings of their own file.
extern thread_local std::string qv_IniPath;

// The bytes of a section read, as the reader's fixed buffer holds them.
inline constexpr std::size_t kSettingsBufferSize = 32000;

inline constexpr const char* kMsgIniNotFound =
    "trevalo.iniが見つかりません。Trevaloをアンロードしてインストールしなおしてください";
inline constexpr const char* kMsgIniUnreadable =
    "trevalo.iniを読み込めません。Trevaloをアンロードしてインストールしなおしてください";
inline constexpr const char* kMsgIniUnwritable =
    "データが書き込めませんでした。Trevaloをアンロードしてインストールしなおしてください";

// The install folder without a trailing "/", or "" when it cannot be found.
std::string qv_InstallFolder();

// Read "UserSection" / "DefaultSection" of qv_IniPath. On a missing file,
// section or an empty section: the unreadable message and nullopt.
std::optional<SettingEntries> qv_ReadUserSection();
std::optional<SettingEntries> qv_ReadDefaultSection();

// Replaces "UserSection" with the entries. On failure: the write message and
// false; the section keeps its previous content.
bool qv_WriteUserSection(const SettingEntries& entries);

// The host may name another settings file for a whole run; the readers and
// the writer then use it, while qv_IniPath still names the installed file
// (the help file is found beside that one). An empty path removes the override.
void SetSettingsFileOverride(const std::string& path);
// The file the readers and the writer use.
const std::string& SettingsFilePath();

// One entry split by the reading pattern: the key is the text before the
// first "=", the value the text after it up to the next "=" or the end.
struct SettingEntry {
  std::string key;
  std::string value;
};
SettingEntry SplitEntry(std::string_view item);

// Boolean reading of a check-box value: true for "True" (any letter case, as
// the language reads it), false otherwise.
bool ReadBool(std::string_view value);

}  // namespace trevalo
