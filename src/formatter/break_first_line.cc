// Breaks a procedure's declaration at its arguments, one per line, aligned
// after the opening parenthesis.
#include <optional>

#include "editor/code_module.h"
#include "formatter/locator.h"
#include "formatter/passes.h"
#include "formatter/statement.h"
#include "platform/text.h"
#include "settings/settings_file.h"

namespace trevalo {

std::vector<std::string> qv_BreakAtArguments(std::string_view text) {
  const SplitLine split = qv_SplitComment(text);
  const std::string first_indent = text::Blanks(static_cast<long>(text::Indentation(text)));
  const std::size_t paren = text.find('(');
  const std::string arg_indent =
      paren == std::string_view::npos
          ? std::string()
          : text::Blanks(static_cast<long>(text::Length(text.substr(0, paren))) + 1);

  // A ", " inside a literal (a default value) is part of that literal.
  std::vector<std::string> args = SplitOutsideLiterals(split.code, ", ");
  if (args.size() < 2) return {std::string(text)};

  // The editor takes at most kMaxContinuations continuation lines: the
  // arguments beyond stay together on the last line.
  const std::size_t max_lines = static_cast<std::size_t>(kMaxContinuations) + 1;
  if (args.size() > max_lines) {
    std::string rest = args[max_lines - 1];
    for (std::size_t k = max_lines; k < args.size(); ++k) rest += ", " + args[k];
    args.resize(max_lines);
    args.back() = rest;
  }

  std::vector<std::string> out;
  out.push_back(first_indent + args.front() + ", _");
  for (std::size_t k = 1; k + 1 < args.size(); ++k) out.push_back(arg_indent + args[k] + ", _");
  out.push_back(arg_indent + args.back() + split.comment);
  return out;
}

void qv_BreakFirstLine(const std::string& name, long line) {
  if (!qv_ModuleProcInfo(name, line)) return;
  const long body_line = ModuleProcInfo.BodyLine;

  const std::shared_ptr<const UserSettings> settings = qv_UserSettings();
  if (!settings) return;
  for (const SettingEntry& e : settings->split) {
    if (e.key == "optCRprc1" && e.value != "optCRprc1_hikisu") return;
  }

  CodeModule& module = ModuleInActiveProject(name);
  const JoinedStatement decl = JoinStatement(module, body_line, JoinParts::kWholeLines);
  const std::vector<std::string> lines = qv_BreakAtArguments(decl.text);
  // A line the editor would refuse is never written; the declaration stays.
  if (!FitsLineLimit(lines, decl.longest_line)) return;
  // A declaration already broken so is left alone.
  if (module.RewriteKeepsLines(body_line, decl.continuations + 1, lines)) return;
  module.DeleteLines(body_line, decl.continuations + 1);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    module.InsertLines(body_line + static_cast<long>(k), lines[k]);
  }
}

}  // namespace trevalo
