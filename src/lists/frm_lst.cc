// The list window: its controls and handlers.
#include "lists/frm_lst.h"

#include <algorithm>

#include "editor/editor_error.h"
#include "editor/vbe.h"
#include "formatter/locator.h"
#include "lists/component_lists.h"
#include "lists/variable_list.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace trevalo {

namespace {

using forms::CommandButton;
using forms::Control;
using forms::Form;
using forms::Frame;
using forms::Label;
using forms::ListBox;
using forms::OptionButton;
using forms::ToggleButton;


constexpr double kWidth = 328.5;
constexpr double kHeight = 387;
constexpr double kListWidth = 302;
constexpr double kListHeight = 183;
// Enlarging widens the window by 240 points, and the 120-point shift is half of that, which keeps
// the middle in place. The list widens by the same 240 points.
constexpr double kEnlargedWidth = 570;
constexpr double kEnlargedListWidth = 540;
// Released sizes are 330 and 300, not the initial 328.5 and 302.
constexpr double kReleasedWidth = 330;
constexpr double kReleasedListWidth = 300;
constexpr double kEnlargeShift = 120;

// A cell is taken as 2 bytes a character and 3 points a byte.
constexpr long kPointsPerChar = 6;

// Set before a table is chosen, so if no kind is selected the list keeps its rows but shows every
// column at zero width.
constexpr const char* kZeroWidths = "0;0;0;0;0;0;0;0;0;0";

}  // namespace

// Rows and columns count from 1, heading row included. Each width is the longest cell's length
// times 6 points, e.g. a column whose longest cell is "Module1" (7 characters) gets 42. With no
// rows every width is 0.
std::string ListColumnWidths(const RowTable& table, long columns) {
  std::string widths;
  for (long c = 1; c <= columns; ++c) {
    std::size_t longest = 0;
    for (long r = 1; r <= table.Rows(); ++r) {
      longest = std::max(longest, text::Length(table.Cell(r, c)));
    }
    if (c > 1) widths += ";";
    widths += std::to_string(static_cast<long>(longest) * kPointsPerChar);
  }
  return widths;
}

frmLst::frmLst() : Form("frmLst", "プロジェクト情報の表示") {
  SetWidth(kWidth);
  SetHeight(kHeight);

  auto& project = Place<Frame>("Frame1", nullptr, "対象プロジェクト", 6, 6, 310, 36);
  Place<Label>("Label1", &project, "", 6, 6, 296, 14);

  auto& scope = Place<Frame>("Frame2", nullptr, "対象", 6, 48, 108, 100);
  // One option of each group starts selected, so ChosenTable has a scope and a kind before the
  // user chooses.
  Place<OptionButton>("optproc", &scope, "カレントプロシージャ", 6, 6, 96, 18).SetValue(true);
  Place<OptionButton>("optmdl", &scope, "カレントモジュール", 6, 28, 96, 18);
  Place<OptionButton>("optproj", &scope, "カレントプロジェクト", 6, 50, 96, 18);

  auto& kind = Place<Frame>("Frame3", nullptr, "種類", 118, 48, 160, 100);
  Place<OptionButton>("optModuleNameList", &kind, "コンポーネントのリスト", 6, 6, 148, 18)
      .SetValue(true);
  Place<OptionButton>("optModulePropertyList", &kind, "コンポーネントのプロパティリスト", 6,
                    28, 148, 18);
  Place<OptionButton>("optModuleProcNameList", &kind, "プロシージャの名前リスト", 6, 50, 148,
                    18);
  Place<OptionButton>("optModuleVarInfo", &kind, "変数リスト", 6, 72, 148, 18);

  // The form's control collection owns the controls, so these pointers stay valid for the form's
  // life.
  toggle_ = &Place<ToggleButton>("ToggleButton1", nullptr, "拡大", 284, 54, 36, 24);
  toggle_->on_click = [this] { ToggleButton1_Click(); };

  lstInfo_ = &Place<ListBox>("lstInfo", nullptr, "", 6, 156, kListWidth, kListHeight);
  // Extended selection lets the copy button take several rows.
  lstInfo_->SetMultiSelect(ListBox::Selection::kExtended);

  Place<CommandButton>("CommandButton1", nullptr, "表示", 6, 345, 60, 24).on_click = [this] {
    CommandButton1_Click();
  };
  Place<CommandButton>("CommandButton3", nullptr, "選択行をコピー", 70, 345, 84, 24).on_click =
      [this] { CommandButton3_Click(); };
  Place<CommandButton>("CommandButton4", nullptr, "全てコピー", 158, 345, 72, 24).on_click =
      [this] { CommandButton4_Click(); };
  Place<CommandButton>("CommandButton2", nullptr, "Cancel", 248, 345, 60, 24).on_click =
      [this] { CommandButton2_Click(); };
}

// This must run before Show. It fills the project label and records the cursor's line and module,
// which ChosenTable passes to the list functions.
void frmLst::UserForm_Initialize() {
  if (!qv_VBE) throw EditorError("the add-in is not connected to an editor");
  Get<Label>("Label1").SetCaption(qv_VBE->ActiveVBProject().Name());
  line_ = qv_ActiveLine();
  module_name_ = qv_ActiveModuleName();
}

std::optional<ListTable> frmLst::ChosenTable() const {
  // Project scope is the fallback when neither procedure nor module is selected.
  const int scope = Get<OptionButton>("optproc").Value()  ? kScopeProcedure
                    : Get<OptionButton>("optmdl").Value() ? kScopeModule
                                                          : kScopeProject;
  // The component list takes no scope: it always lists every component.
  if (Get<OptionButton>("optModuleNameList").Value()) return qv_ComponentList();
  if (Get<OptionButton>("optModulePropertyList").Value()) {
    return qv_ComponentPropertyList(module_name_, line_, scope);
  }
  if (Get<OptionButton>("optModuleProcNameList").Value()) {
    return qv_ProcedureNameList(module_name_, line_, scope);
  }
  if (Get<OptionButton>("optModuleVarInfo").Value()) {
    return qv_VariableList(module_name_, line_, scope);
  }
  // Reached only when no kind option is selected.
  return std::nullopt;
}

void frmLst::CommandButton1_Click() {
  lstInfo_->SetColumnWidths(kZeroWidths);
  const std::optional<ListTable> table = ChosenTable();
  if (!table) return;
  const RowTable rows = qv_TransposeTable(*table);
  // The table may have more columns than the list takes, so the count is capped at kMaxColumns.
  const long columns = std::min(rows.Columns(), kMaxColumns);

  // The old rows are cleared before the column count changes, so no old row is kept under the new
  // layout.
  lstInfo_->Clear();
  lstInfo_->SetColumnCount(static_cast<int>(columns));
  lstInfo_->SetColumnWidths(ListColumnWidths(rows, columns));
  for (long r = 1; r <= rows.Rows(); ++r) {
    // Cell 1 of a row goes into column 0 and cell c into column c - 1.
    lstInfo_->AddItem(rows.Cell(r, 1));
    const long item = lstInfo_->ListCount() - 1;
    for (long c = 2; c <= columns; ++c)
      lstInfo_->SetList(item, static_cast<int>(c - 1), rows.Cell(r, c));
  }
}

// Every cell, the last included, is followed by a tab, and each row ends in CRLF. RowCells gives
// only the first ColumnCount cells.
std::string frmLst::ItemsText(bool selected_only) const {
  std::string out;
  for (long r = 0; r < lstInfo_->ListCount(); ++r) {
    if (selected_only && !lstInfo_->Selected(r)) continue;
    for (const auto& cell : lstInfo_->RowCells(r)) out += cell + "\t";
    out += "\r\n";
  }
  return out;
}

void frmLst::CommandButton3_Click() {
  // An empty list copies nothing and shows no message.
  if (lstInfo_->ListCount() == 0) return;
  const std::string text = ItemsText(true);
  // Each copied row adds at least "\r\n", so empty text means no row is selected.
  if (text.empty()) {
    CurrentUi().MsgBox(kMsgNothingSelected);
    return;
  }
  CurrentUi().SetClipboard(text);
}

void frmLst::CommandButton4_Click() {
  if (lstInfo_->ListCount() == 0) return;
  CurrentUi().SetClipboard(ItemsText(false));
}

// The window grows and shrinks about its middle.
void frmLst::ToggleButton1_Click() {
  // The toggle's value has already flipped when this runs, so true means it has just been pressed.
  if (toggle_->Value()) {
    SetWidth(kEnlargedWidth);
    SetLeft(Left() - kEnlargeShift);
    lstInfo_->SetWidth(kEnlargedListWidth);
  } else {
    SetWidth(kReleasedWidth);
    SetLeft(Left() + kEnlargeShift);
    lstInfo_->SetWidth(kReleasedListWidth);
  }
}

void frmLst::CommandButton2_Click() { Close(); }

void ShowListWindow() {
  frmLst window;
  // UserForm_Initialize throws EditorError when no editor is connected, so the window is never
  // shown in that case.
  window.UserForm_Initialize();
  window.Show();
}

}  // namespace trevalo
