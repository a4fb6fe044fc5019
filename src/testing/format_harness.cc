// Whole-module runs of the passes with the meaning and limit checks.
#include "testing/format_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "addin/commands.h"
#include "editor/code_pane.h"
#include "platform/profile.h"
#include "settings/settings_file.h"

namespace trevalo::testing {

// Function-local static: built once on first call, and the returned reference stays valid for the
// whole run; it holds every pass, template-comment included, which FormatToFixedPoint runs only in
// the first round.
const std::vector<NamedPass>& SinglePasses() {
  static const std::vector<NamedPass> passes = {
      {"break-first-line", qv_BreakFirstLine},   {"break-other-lines", qv_BreakOtherLines},
      {"delete-comments", qv_DeleteComments},    {"move-comments", qv_MoveComments},
      {"indent-comments", qv_IndentCommentLines}, {"one-var-per-dim", qv_OneVarPerDim},
      {"align-as", qv_AlignAs},                  {"split-statements", qv_SplitStatements},
      {"delete-blank-lines", qv_DeleteBlankLines}, {"indent-keywords", qv_IndentKeywords},
      {"template-comment", qv_InsertTemplateComment},
  };
  return passes;
}

// Template-comment is absent here, and break-first-line and indent-comments come after
// indent-keywords, unlike their place in SinglePasses.
const std::vector<NamedPass>& RunAllOrder() {
  static const std::vector<NamedPass> passes = {
      {"break-other-lines", qv_BreakOtherLines}, {"delete-comments", qv_DeleteComments},
      {"move-comments", qv_MoveComments},        {"one-var-per-dim", qv_OneVarPerDim},
      {"align-as", qv_AlignAs},                  {"split-statements", qv_SplitStatements},
      {"delete-blank-lines", qv_DeleteBlankLines}, {"indent-keywords", qv_IndentKeywords},
      {"break-first-line", qv_BreakFirstLine},   {"indent-comments", qv_IndentCommentLines},
  };
  return passes;
}

std::vector<std::string> FactorySettings(const std::string& source_dir) {
  // Reads the shipped file under the source tree directly, not through SettingsFilePath, so an
  // override set by a test does not change the factory entries.
  return profile::ReadSection(source_dir + "/data/trevalo.ini", "UserSection").entries;
}

std::vector<std::string> AllOnSettings(const std::vector<std::string>& factory,
                                       const std::string& move_mode,
                                       const std::string& indent_mode, bool delete_comments,
                                       int columns) {
  std::vector<std::string> out;
  for (const std::string& e : factory) {
    // rfind with start 0 tests for the "key_" prefix; for example "key_If=CcNinc1" is kept while
    // "cboCR=80" is dropped and later replaced by "cboCR=" followed by `columns`.
    if (SplitEntry(e).key.rfind("key_", 0) == 0) out.push_back(e);
  }
  const std::string on = "True";
  const std::vector<std::string> options = {
      "cboCR=" + std::to_string(columns),
      "optCRprc1=optCRprc1_hikisu",
      "optCRoth=optCRoth_all",
      "chkCM_del=" + std::string(delete_comments ? "True" : "False"),
      "optCMon=" + move_mode,
      "optCMoff=" + indent_mode,
      "cboCMoff_num=2",
      "txtCMinsert=概要：",
      "chkCMtimestmp=True",
      "chkOTdim_cr=" + on,
      "chkOTdim_as=" + on,
      "chkOTsplit=" + on,
      "cboOTind_num=4",
      "chkOTnullRow=" + on,
  };
  // The option lines go before the kept key entries, which stay in their factory order.
  out.insert(out.begin(), options.begin(), options.end());
  return out;
}

std::vector<std::string> CodeLines(const CodeModule& module) {
  std::vector<std::string> out;
  out.reserve(module.CountOfLines());
  for (const StoredLine& l : module.StoredLines()) out.push_back(l.text);
  return out;
}

namespace {

// The procedure block holding `line` in the module's current text.
const ProcedureBlock* BlockAt(const CodeModule& m, long line) {
  // Blocks are matched by their inclusive start and last lines; a line between blocks gives
  // nullptr.
  for (const ProcedureBlock& b : m.Procedures()) {
    if (b.start <= line && line <= b.last) return &b;
  }
  return nullptr;
}

std::optional<std::string> Check(const std::vector<std::string>& before,
                                 const std::vector<std::string>& after,
                                 const AllowedChanges& allowed, const std::string& what) {
  // The meaning is checked first; a limit violation is looked for only when the meaning is
  // unchanged, and either message is prefixed with `what`.
  if (auto d = MeaningDifference(before, after, allowed)) {
    // TREVALO_TRACE=1 shows both texts, to see a finding whole.
    if (std::getenv("TREVALO_TRACE")) {
      // The trace numbers lines from 1, as the module does.
      for (std::size_t k = 0; k < before.size(); ++k) std::fprintf(stderr, "before %3zu|%s|\n", k + 1, before[k].c_str());
      for (std::size_t k = 0; k < after.size(); ++k) std::fprintf(stderr, "after  %3zu|%s|\n", k + 1, after[k].c_str());
    }
    return what + ": " + *d;
  }
  if (auto d = LimitViolation(before, after)) return what + ": " + *d;
  return std::nullopt;
}

// Walks the procedures as the command line does, calling `click` with the
// line of each procedure's start.
template <typename Click>
std::optional<std::string> Walk(VBComponent& component, Click click) {
  CodeModule& m = component.CodeModule();
  // A module without procedures starts at 0, which fails the at >= 1 test, so no click is made.
  long at = m.Procedures().empty() ? 0 : m.Procedures().front().start;
  // Every round moves past one procedure block; a module cannot hold more
  // blocks than lines, so the walk ends even if a pass misbehaves.
  for (long guard = 0; at >= 1 && at <= m.CountOfLines() && guard <= m.CountOfLines(); ++guard) {
    // Each click gets a collapsed cursor at column 1 of the procedure's start line.
    m.CodePane().SetSelection(at, 1, at, 1);
    if (auto fault = click(at)) return fault;
    // The block is looked up in the text the click left, so the next start follows lines the pass
    // added or removed: a block 5..12 that became 5..15 moves `at` to 16.
    const ProcedureBlock* b = BlockAt(m, at);
    // When `at` no longer lies in any block the walk stops.
    if (!b) break;
    at = b->last + 1;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> SettingsInForce() {
  // Reads through SettingsFilePath, so unlike FactorySettings it follows an override.
  return profile::ReadSection(SettingsFilePath(), "UserSection", kSettingsBufferSize).entries;
}

std::optional<std::string> RunOnEveryProcedure(VBComponent& component,
                                               const std::vector<NamedPass>& passes, bool check) {
  CodeModule& m = component.CodeModule();
  // Without `check` no settings are read and no texts are captured, so the passes just run.
  const std::vector<std::string> settings = check ? SettingsInForce() : std::vector<std::string>{};
  return Walk(component, [&](long at) -> std::optional<std::string> {
    for (const NamedPass& p : passes) {
      // The text is captured before each pass, so a fault is tied to the one pass that made it.
      const std::vector<std::string> before = check ? CodeLines(m) : std::vector<std::string>{};
      // The pass may change comments only in the procedure it was clicked on.
      AllowedChanges allowed = AllowedChangesOf(p.pass, settings);
      if (check) {
        // An engaged but empty list limits comment changes to the clicked procedure; when no
        // procedure holds `at`, the list stays empty.
        allowed.clicked.emplace();
        if (const auto b = m.ProcedureAt(at)) allowed.clicked->push_back({b->name, b->kind});
      }
      p.pass(component.Name(), at);
      if (!check) continue;
      const std::string what = std::string(p.name) + " at line " + std::to_string(at);
      if (auto fault = Check(before, CodeLines(m), allowed, what)) return fault;
    }
    return std::nullopt;
  });
}

std::optional<std::string> RunAllOnEveryProcedure(VBComponent& component) {
  CodeModule& m = component.CodeModule();
  const std::vector<std::string> before = CodeLines(m);
  // The walk's result is dropped because this click never returns a fault; one check compares the
  // text before the whole walk with the text after it.
  Walk(component, [&](long at) -> std::optional<std::string> {
    qv_RunAll(component.Name(), at);
    return std::nullopt;
  });
  return Check(before, CodeLines(m), RunAllChanges(SettingsInForce()), "run-all");
}

std::optional<std::string> FormatToFixedPoint(VBComponent& component,
                                              const std::vector<NamedPass>& passes) {
  std::vector<NamedPass> repeatable;
  for (const NamedPass& p : passes) {
    // The template comment is left out of later rounds by comparing function pointers.
    if (p.pass != qv_InsertTemplateComment) repeatable.push_back(p);
  }
  CodeModule& m = component.CodeModule();
  for (int round = 0; round < 10; ++round) {
    // Round 0 runs all given passes; later rounds run only the repeatable ones.
    const std::vector<NamedPass>& now = round == 0 ? passes : repeatable;
    // With only the template pass given, the first later round has nothing to run and counts as
    // settled.
    if (now.empty()) return std::nullopt;
    const std::vector<std::string> before = CodeLines(m);
    if (auto fault = RunOnEveryProcedure(component, now)) return fault;
    // A round that leaves the text unchanged ends the run: a module changed by round 0 and not by
    // round 1 finishes after two rounds.
    if (CodeLines(m) == before) return std::nullopt;
  }
  // Reached only when all ten rounds changed the text.
  return "still changing after ten rounds";
}

}  // namespace trevalo::testing
