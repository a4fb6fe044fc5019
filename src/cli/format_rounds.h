// The formatting command repeated over one module until the module stops
// changing: a click on every procedure (or on the one holding a line), round
// after round, at most kMaxFormatRounds times.
#pragma once

#include <vector>

#include "formatter/passes.h"

namespace trevalo {
class VBComponent;
}  // namespace trevalo

namespace trevalo::cli {

// The passes are repeated until the module stops changing, at most this often.
inline constexpr int kMaxFormatRounds = 10;

struct RoundOptions {
  // The code line to click on, 0 for every procedure.
  long line = 0;
  // One round only (--once).
  bool once = false;
  // A procedure is not clicked again when its passes already ran once on the
  // very lines it has now, and around it, and changed nothing. Off only to
  // check that leaving them out changes no result.
  bool skip_settled = true;
  // Run after the passes of every click (tests of what guards the result);
  // nothing is left out then, since what it reads is not known.
  FormattingPass after_each_click = nullptr;
};

// Formats `component`, whose code pane must be the active one, with `passes`
// (the template comment, if among them, only in the first round). No undo
// snapshot is taken. True when the module still changed in the last round
// allowed (never with `once`).
bool FormatRounds(VBComponent& component, const std::vector<FormattingPass>& passes,
                  const RoundOptions& options);

}  // namespace trevalo::cli
