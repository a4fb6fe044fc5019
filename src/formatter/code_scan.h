// Small scans of code lines that several passes share: where a comment starts,
// whether a line is carried-over comment text, which characters stand inside
// literals, and the common start of a pass (locate, then read the settings).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/locator.h"
#include "formatter/statement.h"
#include "settings/settings_file.h"

namespace trevalo {

class CodeModule;

// Byte offset of the apostrophe that starts the comment of `text` (the first
// one with an even number of double quotes before it), or npos.
std::size_t CommentStart(std::string_view text);

// True when the text, trailing blanks aside, ends in " _".
bool EndsInContinuation(std::string_view text);

// True when line `line` is the text of a comment begun on a line above: a
// comment that ends in " _" goes on in the next line, blank or not, and the
// language reads that whole line as comment.
bool ContinuesComment(const CodeModule& module, long line);

// True when line `line` holds code that goes on in the next line: it is not
// carried-over comment, holds no comment, and ends in " _" (CodeLineContinues).
bool ContinuesCode(const CodeModule& module, long line);

// For every byte of `code`: true when it stands outside string literals,
// date literals (#1/2/2001 10:30:00 AM#) and bracketed names ([Sheet 1]),
// whose blanks, colons and commas separate nothing. The quote, hash and
// bracket characters themselves count as inside.
std::vector<bool> OutsideLiterals(std::string_view code);

// The indentation to give a line whose text after the blanks is `rest`: `ind`
// (no less than 0), lowered where needed so the line stays within `limit`
// characters.
long FitIndent(long long ind, std::string_view rest, long limit);

// What every pass starts from: the located procedure and the user's settings.
struct PassStart {
  ModuleProcInfoRecord proc;
  std::shared_ptr<const UserSettings> settings;  // never null
};
// Locates the procedure holding `line` and reads the settings; nullopt when
// the pass must end without change (the callees have said why, if anything).
std::optional<PassStart> StartPass(const std::string& name, long line);

// A check box that switches a pass: the first entry with `key` decides; a
// missing key leaves the pass on.
bool PassSwitchedOn(const UserSettings& settings, std::string_view key);
bool PassSwitchedOn(const SettingEntries& settings, std::string_view key);

}  // namespace trevalo
