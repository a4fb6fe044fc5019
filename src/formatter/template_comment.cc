// Inserts the template comment, optionally time-stamped, as the first line
// after a procedure's declaration statement.
#include "editor/code_module.h"
#include "formatter/code_scan.h"
#include "formatter/passes.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace trevalo {

void qv_InsertTemplateComment(const std::string& name, long line) {
  auto start = StartPass(name, line);
  if (!start) return;
  bool stamp = false;
  std::string fixed_text;
  for (const SettingEntry& entry : start->settings->split) {
    if (entry.key == "chkCMtimestmp") stamp = ReadBool(entry.value);
    if (entry.key == "txtCMinsert") fixed_text = entry.value;
  }

  CodeModule& module = ModuleInActiveProject(name);
  const long body = start->proc.BodyLine;
  std::string gathered = module.Line(body);
  long k = 1;
  while (CodeLineContinues(gathered) && body + k <= module.CountOfLines()) {
    gathered.resize(WithoutContinuationMark(gathered).size());
    gathered += text::LTrim(module.Line(body + k));
    ++k;
  }
  // A declaration still going on at the module's end would take the new
  // line in as part of itself.
  if (CodeLineContinues(gathered)) return;

  std::string suffix;
  if (stamp) suffix = "  -Last Update-" + clock::DateTimeStamp(clock::Now());
  // A text too long for one line is shortened rather than giving the module a
  // line the language refuses.
  const std::size_t room = kMaxLineChars - 2 - text::Length(suffix);
  if (text::Length(fixed_text) > room) fixed_text = text::LeftChars(fixed_text, room);
  module.InsertLines(body + k, "''" + fixed_text + suffix);
}

}  // namespace trevalo
