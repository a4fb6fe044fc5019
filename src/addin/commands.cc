// The Click handlers of the menu items: the formatting commands with their
// common prologue, undo, the template comment, and the items that open a
// window, run a file operation or open the help.
#include "addin/commands.h"

#include "addin/menu_table.h"
#include "fileops/file_operations.h"
#include "formatter/locator.h"
#include "formatter/passes.h"
#include "lists/frm_lst.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "settings/frm_option.h"
#include "settings/settings_file.h"
#include "undo/undo_store.h"

namespace trevalo {

namespace {

// The prologue of every formatting command: a snapshot, then the pass with
// the active component's name and the cursor line.
void RunFormattingCommand(FormattingPass pass) {
  qv_SaveUndo();
  std::string name = qv_ActiveModuleName();
  long line = qv_ActiveLine();
  pass(name, line);
}

}  // namespace

void qv_RunAll(const std::string& name, long line) {
  qv_BreakOtherLines(name, line);
  qv_DeleteComments(name, line);
  qv_MoveComments(name, line);
  qv_OneVarPerDim(name, line);
  qv_AlignAs(name, line);
  qv_SplitStatements(name, line);
  qv_DeleteBlankLines(name, line);
  qv_IndentKeywords(name, line);
  qv_BreakFirstLine(name, line);
  qv_IndentCommentLines(name, line);
}

void CntM01_Click(CommandBarControl&, bool&, bool&) {}

void CntM02_Click(CommandBarControl&, bool&, bool&) { qv_Undo(); }

void CntM03_Click(CommandBarControl&, bool&, bool&) {
  std::string name = qv_ActiveModuleName();
  long line = qv_ActiveLine();
  qv_InsertTemplateComment(name, line);
}

void CntM04_Click(CommandBarControl&, bool&, bool&) { qv_Compaction(); }
void CntM05_Click(CommandBarControl&, bool&, bool&) { ShowListWindow(); }
void CntM06_Click(CommandBarControl&, bool&, bool&) { qv_BatchExport(); }
void CntM07_Click(CommandBarControl&, bool&, bool&) { qv_MultipleImport(); }
void CntM08_Click(CommandBarControl&, bool&, bool&) { qv_CloseAllCodeWindows(); }
void CntM09_Click(CommandBarControl&, bool&, bool&) { ShowOptionsDialog(); }

void CntM10_Click(CommandBarControl&, bool&, bool&) {
  // The install folder is the settings path without "/trevalo.ini".
  std::size_t chars = text::Length(qv_IniPath);
  std::string folder(text::LeftChars(qv_IniPath, chars >= 12 ? chars - 12 : 0));
  CurrentUi().Help(folder + "/" + kHelpFile, kHelpTopic);
}

void CntS01_Click(CommandBarControl&, bool&, bool&) { RunFormattingCommand(qv_RunAll); }
void CntS02_Click(CommandBarControl&, bool&, bool&) { RunFormattingCommand(qv_BreakFirstLine); }
void CntS03_Click(CommandBarControl&, bool&, bool&) { RunFormattingCommand(qv_BreakOtherLines); }
void CntS04_Click(CommandBarControl&, bool&, bool&) { RunFormattingCommand(qv_DeleteComments); }
void CntS05_Click(CommandBarControl&, bool&, bool&) { RunFormattingCommand(qv_MoveComments); }
void CntS06_Click(CommandBarControl&, bool&, bool&) {
  RunFormattingCommand(qv_IndentCommentLines);
}
void CntS07_Click(CommandBarControl&, bool&, bool&) { RunFormattingCommand(qv_OneVarPerDim); }
void CntS08_Click(CommandBarControl&, bool&, bool&) { RunFormattingCommand(qv_AlignAs); }
void CntS09_Click(CommandBarControl&, bool&, bool&) { RunFormattingCommand(qv_SplitStatements); }
void CntS10_Click(CommandBarControl&, bool&, bool&) {
  RunFormattingCommand(qv_DeleteBlankLines);
}

}  // namespace trevalo
