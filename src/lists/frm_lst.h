// The list window frmLst: shows one of the four project tables for a chosen
// scope and copies its rows to the clipboard as tab-separated text.
#pragma once

#include <optional>
#include <string>

#include "forms/form.h"
#include "lists/list_table.h"

namespace trevalo {

inline constexpr const char* kMsgNothingSelected = "選択されている項目がありません";

class frmLst : public forms::Form {
 public:
  // The list holds at most this many columns; a wider table shows its first.
  static constexpr long kMaxColumns = 10;

  // Builds the controls as designed: scope "カレントプロシージャ" and kind
  // "コンポーネントのリスト" chosen, "拡大" released, the list empty.
  frmLst();

  // Shows the active project's name and captures the active component and
  // the cursor line, which every "表示" uses while the window is open. Throws
  // EditorError without an active code pane.
  void UserForm_Initialize();

  void CommandButton1_Click();  // 表示
  void CommandButton2_Click();  // Cancel
  void CommandButton3_Click();  // 選択行をコピー
  void CommandButton4_Click();  // 全てコピー
  void ToggleButton1_Click();   // 拡大

  forms::ListBox& lstInfo() const { return *lstInfo_; }

 private:
  // The table of the chosen kind for the chosen scope; none when no kind is
  // chosen (which the option group does not let a user do).
  std::optional<ListTable> ChosenTable() const;
  // The items (all, or only the selected ones) as TAB-ended cells and CR LF
  // ended rows.
  std::string ItemsText(bool selected_only) const;

  forms::ListBox* lstInfo_ = nullptr;
  forms::ToggleButton* toggle_ = nullptr;
  std::string module_name_;
  long line_ = 0;
};

// Column widths for a table shown in the list: 6 points per character of the
// longest cell of each column, headings included, joined by ";".
std::string ListColumnWidths(const RowTable& table, long columns);

// Opens the list window modally on the active code pane's project and returns
// when it has closed (the menu item "リストの作成" calls this). Throws
// EditorError without an active code pane.
void ShowListWindow();

}  // namespace trevalo
