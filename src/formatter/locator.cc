// The procedure locator and the line helpers.
#include "formatter/locator.h"

#include "editor/editor_error.h"
#include "editor/vbe.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace trevalo {

// Each thread keeps its own copy. It changes only when qv_ModuleProcInfo succeeds, so a caller may
// read it only after a true result.
thread_local ModuleProcInfoRecord ModuleProcInfo;

// Walks from the active pane's code module up to its component and that component's project, then
// looks up component `name` in the project's collection. Only the missing editor is checked here;
// a failure further down the chain comes from those calls.
CodeModule& ModuleInActiveProject(const std::string& name) {
  if (!qv_VBE) throw EditorError("the add-in is not connected to an editor");
  return qv_VBE->ActiveCodePane()
      .CodeModule()
      .Parent()
      .Collection()
      .Item(name)
      .CodeModule();
}

bool qv_ModuleProcInfo(const std::string& name, long line) {
  CodeModule* module = nullptr;
  try {
    module = &ModuleInActiveProject(name);
  } catch (const EditorError&) {
    CurrentUi().MsgBox("qv_ModuleProcInfo");
    CurrentUi().MsgBox(HostApplicationName());
    return false;
  }
  std::string proc;
  int kind = 0;
  // Tries kinds 0, 1, 2 and 3 in turn until a name comes back. On the fourth call kind is not
  // raised, so it ends at 3 even when every kind fails. A thrown EditorError counts as no
  // procedure of that kind.
  for (int calls = 0; proc.empty() && calls < 4; ++calls) {
    try {
      proc = module->ProcOfLine(line, kind);
    } catch (const EditorError&) {
      proc.clear();
    }
    if (proc.empty() && calls < 3) ++kind;
  }
  if (proc.empty()) return false;
  ModuleProcInfoRecord r;
  r.ProcName = proc;
  r.ProcKind = kind;
  r.FirstLine = module->ProcStartLine(proc, kind);
  r.BodyLine = module->ProcBodyLine(proc, kind);
  // The count includes the first line, hence the minus one: a count of 5 from FirstLine 2 gives
  // LastLine 6.
  r.LastLine = module->ProcCountLines(proc, kind) + r.FirstLine - 1;
  // The editor's queries go by name: for the second of two procedures of one
  // name and kind they describe the first. No command may work on that copy.
  if (line < r.FirstLine || line > r.LastLine) return false;
  // The record is replaced only after every query has succeeded, so a false result leaves the
  // previous record as it was.
  ModuleProcInfo = std::move(r);
  return true;
}

// Counts quote bytes. A doubled quote inside a literal adds two and so leaves the parity
// unchanged.
bool qv_OddQuotes(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += c == '"';
  return n % 2 == 1;
}

// An apostrophe starts the comment only when the text before it holds an even number of quotes,
// that is, when it stands outside a literal. In s = "it's" ' real, the first apostrophe has one
// quote before it and is skipped; the second has two. The comment keeps its apostrophe.
SplitLine qv_SplitComment(std::string_view text) {
  std::size_t from = 0;
  while (true) {
    std::size_t p = text.find('\'', from);
    if (p == std::string_view::npos) return {text::Trim(text), ""};
    std::string_view head = text.substr(0, p);
    from = p + 1;
    if (qv_OddQuotes(head)) continue;
    return {text::Trim(head), text::Trim(text.substr(p))};
  }
}

std::string qv_ActiveModuleName() {
  if (!qv_VBE) throw EditorError("the add-in is not connected to an editor");
  return qv_VBE->ActiveCodePane().CodeModule().Parent().Name();
}

long qv_ActiveLine() {
  if (!qv_VBE) throw EditorError("the add-in is not connected to an editor");
  long sl, sc, el, ec;
  // Fills the start line and column, then the end line and column. Only the start line is
  // returned.
  qv_VBE->ActiveCodePane().GetSelection(sl, sc, el, ec);
  return sl;
}

}  // namespace trevalo
