// Whether formatting kept what the code does: the tokens of a module before
// and after, with the layout removed, must be the same except for what the
// pass exists to change. And whether the result stays within the language's
// limits of line length and continuations.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/passes.h"

namespace trevalo {

// A procedure as its declaration names it: the name (compared without
// letter case) and the kind as the procedure index counts it (0 Sub or
// Function, 1 Property Let, 2 Property Set, 3 Property Get).
struct ProcedureKey {
  std::string name;
  int kind = 0;
};

// A module's lines held as one text: the guard holds two whole modules at
// once, and a string per line would cost about twice the text.
class ModuleLines {
 public:
  ModuleLines() = default;
  // Not explicit: the tests and their harness hand over vectors of lines.
  ModuleLines(const std::vector<std::string>& lines);
  void Reserve(std::size_t lines, std::size_t chars);
  void Add(std::string_view line);
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }
  bool operator==(const ModuleLines& o) const { return ends_ == o.ends_ && text_ == o.text_; }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;  // where each line ends in text_
};

// The changes a command may make beyond layout, as the settings in force
// allow them. Comments and the template comment may only change in the
// procedures that were clicked (a procedure counts from the comment lines
// above its declaration); the declarations section keeps every comment.
struct AllowedChanges {
  bool comments_deleted = false;   // comments may vanish; those left keep their order
  bool comments_moved = false;     // comments may move among their procedure's code
  bool dims_split = false;         // Dim a, b may become Dim a and Dim b
  bool template_inserted = false;  // the template comment may follow a declaration
  // The template comment's text (without its two apostrophes); it may stand
  // shortened or followed by a time stamp.
  std::string template_text;
  // The procedures that were clicked; nullopt: every procedure.
  std::optional<std::vector<ProcedureKey>> clicked;

  AllowedChanges& operator|=(const AllowedChanges& o);
};

// What one pass may change with these settings (the UserSection's entries);
// nothing but layout for the passes not named here or switched off.
AllowedChanges AllowedChangesOf(FormattingPass pass, const std::vector<std::string>& settings);
// What the ten passes of the run-all command may change together.
AllowedChanges RunAllChanges(const std::vector<std::string>& settings);

// The first difference in meaning between the code lines `before` and
// `after` (a module's lines), described with the procedure and the lines
// where it shows; nullopt when they mean the same.
std::optional<std::string> MeaningDifference(const ModuleLines& before, const ModuleLines& after,
                                             const AllowedChanges& allowed);

// A line made longer than the language takes (1023 characters), or a
// statement given more than 24 continuations, by the change from `before`
// to `after`; nullopt when there is none. A line or statement that was
// already over a limit may stay as it was.
std::optional<std::string> LimitViolation(const ModuleLines& before, const ModuleLines& after);

}  // namespace trevalo
