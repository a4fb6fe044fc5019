// Whether formatting kept what the code does: the tokens of a module before
// and after, with the layout removed, must be the same except for what the
// pass exists to change. And whether the result stays within the language's
// limits of line length and continuations.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formatter/passes.h"

namespace trevalo {

// The changes a pass may make beyond layout.
struct AllowedChanges {
  bool comments_deleted = false;   // comments may vanish; those left keep their order
  bool comments_moved = false;     // comments may move among the code, in their order
  bool dims_split = false;         // Dim a, b may become Dim a and Dim b
  bool template_inserted = false;  // a comment beginning '' may follow a declaration

  AllowedChanges& operator|=(const AllowedChanges& o);
};

// What each pass may change (nothing but layout for the others).
AllowedChanges AllowedChangesOf(FormattingPass pass);
// What the ten passes of the run-all command may change together.
AllowedChanges RunAllChanges();

// The first difference in meaning between the code lines `before` and
// `after` (a module's lines), described with the procedure and the lines
// where it shows; nullopt when they mean the same.
std::optional<std::string> MeaningDifference(const std::vector<std::string>& before,
                                             const std::vector<std::string>& after,
                                             const AllowedChanges& allowed);

// A line made longer than the language takes (1023 characters), or a
// statement given more than 24 continuations, by the change from `before`
// to `after`; nullopt when there is none. A line or statement that was
// already over a limit may stay as it was.
std::optional<std::string> LimitViolation(const std::vector<std::string>& before,
                                          const std::vector<std::string>& after);

}  // namespace trevalo
