// The options dialog: its controls, the loading rule, and the handlers.
#include "settings/frm_option.h"

#include <string_view>

#include "platform/text.h"
#include "platform/ui.h"
#include "settings/settings_file.h"

namespace trevalo {

namespace {

using forms::CheckBox;
using forms::ComboBox;
using forms::CommandButton;
using forms::Control;
using forms::Form;
using forms::Frame;
using forms::Label;
using forms::ListBox;
using forms::MultiPage;
using forms::OptionButton;
using forms::Page;
using forms::TextBox;


// The keyword classes: each is the name of its button without "optKW_".
struct KeywordClass {
  // Name of the class's option button in Frame5; without the "optKW_" prefix it is the class code
  // stored in the keyword list.
  const char* button;
  const char* caption;
  // Handler run when this button is clicked; each handler passes its own class code to
  // SetSelectedClass.
  void (frmOption::*on_click)();
};

// Order sets the top-to-bottom order of the class buttons. lstKW_Change finds a button by adding
// "optKW_" in front of the stored code, so each code must match its button name exactly.
constexpr KeywordClass kClasses[] = {
    {"optKW_C0Ninc1", "自行は０、次行は＋１", &frmOption::optKW_C0Ninc1_Click},
    {"optKW_CcNinc1", "自行は継続、次行は＋１", &frmOption::optKW_CcNinc1_Click},
    {"optKW_CcNinc2", "自行は継続、次行は＋２", &frmOption::optKW_CcNinc2_Click},
    {"optKW_Cdec1Nc", "自行のみ－１、次行は継続", &frmOption::optKW_Cdec1Nc_Click},
    {"optKW_Cdec1Ndec1", "自行、次行ともに－１", &frmOption::optKW_Cdec1Ndec1_Click},
    {"optKW_Cdec2Ndec2", "自行、次行ともに－２", &frmOption::optKW_Cdec2Ndec2_Click},
};

// Class given to every keyword added by cmdKWadd_Click; it belongs to the first class button.
constexpr const char* kNewKeywordClass = "C0Ninc1";
// A settings key starting with this marks a keyword row; the rest of the key is the keyword and
// the value is its class.
constexpr std::string_view kKeywordPrefix = "key_";
constexpr std::string_view kClassButtonPrefix = "optKW_";

// Adds from, from+step and so on up to `to` inclusive; (30, 100, 5) gives the 15 items "30"
// through "100". When from > to, nothing is added.
void FillNumbers(ComboBox& box, int from, int to, int step) {
  for (int n = from; n <= to; n += step) box.AddItem(std::to_string(n));
}

// Both the loader and the writer use this test, so a text control whose name lacks these prefixes
// is neither read nor saved.
bool IsTextKey(std::string_view name) {
  return text::StartsWith(name, "cbo") || text::StartsWith(name, "txt");
}

}  // namespace

// Controls are placed in the order Controls() later returns them; cmdMAupdate_Click walks that
// order, so this placement also sets the order of the saved entries.
frmOption::frmOption() : Form("frmOption", "Trevaloのオプション") {
  SetWidth(399);
  SetHeight(334);

  auto& pages = Place<MultiPage>("MultiPage1", nullptr, "", 6, 6, 381, 270);

  // Keywords.
  auto& kw = Place<Page>("Page5", &pages, "キーワード", 0, 0, 375, 252);
  lstKW_ = &Place<ListBox>("lstKW", &kw, "", 6, 6, 228, 198);
  // Column 0 holds the keyword and column 1 its class code.
  lstKW_->SetColumnCount(2);
  // Bound column 2 makes the list's Value() the selected row's class code, not the keyword.
  lstKW_->SetBoundColumn(2);
  lstKW_->SetMultiSelect(ListBox::Selection::kSingle);
  // Wide enough for the longest usual keyword, "Private Static Property Get".
  lstKW_->SetColumnWidths("160 pt;50 pt");
  Place<Label>("Label4", &kw, "新規登録", 6, 210, 60, 12);
  txtKW_new_ = &Place<TextBox>("txtKW_new", &kw, "", 6, 224, 150, 18);
  Place<CommandButton>("cmdKWadd", &kw, "登録", 162, 223, 34, 20);
  Place<CommandButton>("cmdKWdel", &kw, "削除", 200, 223, 34, 20);
  auto& classes = Place<Frame>("Frame5", &kw, "インデント処理区分", 242, 6, 127, 156);
  double top = 8;
  // Buttons are spaced 22 pt apart starting at 8, so the sixth button has top 118 and bottom 136,
  // inside the frame's height of 156.
  for (const auto& k : kClasses) {
    // The lambda captures the member pointer by value, so each button calls its own handler on
    // this dialog.
    Place<OptionButton>(k.button, &classes, k.caption, 6, top, 114, 18).on_click =
        [this, f = k.on_click] { (this->*f)(); };
    top += 22;
  }

  // Line breaks.
  auto& cr = Place<Page>("Page1", &pages, "改行", 0, 0, 375, 252);
  Place<Label>("Label1", &cr, "改行桁数", 12, 12, 60, 12);
  auto& cbo_cr = Place<ComboBox>("cboCR", &cr, "", 78, 9, 48, 18);
  // Only listed items can be entered in cboCR. The two other combo boxes do not require this, so
  // values such as "7" are accepted there.
  cbo_cr.SetMatchRequired(true);
  auto& first = Place<Frame>("Frame1", &cr, "プロシージャの一行目", 12, 36, 350, 84);
  Place<OptionButton>("optCRprc1_non", &first, "編集しない", 12, 8, 300, 18);
  Place<OptionButton>("optCRprc1_oth", &first, "その他の行と同じ処理をする", 12, 30, 300, 18);
  Place<OptionButton>("optCRprc1_hikisu", &first, "引数で改行する", 12, 52, 300, 18);
  auto& others = Place<Frame>("Frame2", &cr, "その他の行", 12, 128, 350, 84);
  Place<OptionButton>("optCRoth_non", &others, "編集しない", 12, 8, 300, 18);
  Place<OptionButton>("optCRoth_select", &others, "すでに改行のある行は無視する", 12, 30, 300,
                    18);
  Place<OptionButton>("optCRoth_all", &others, "全て対象とする", 12, 52, 300, 18);

  // Comments.
  auto& cm = Place<Page>("Page2", &pages, "コメント", 0, 0, 375, 252);
  Place<CheckBox>("chkCM_del", &cm, "全てのコメントを削除する", 12, 6, 200, 18);
  auto& move = Place<Frame>("Frame3", &cm, "コード行のコメントの移動", 12, 28, 170, 84);
  Place<OptionButton>("optCMon_non", &move, "移動しない", 8, 8, 150, 18);
  Place<OptionButton>("optCMon_up", &move, "コードの上に移動する", 8, 30, 150, 18);
  Place<OptionButton>("optCMon_down", &move, "コードの下に移動する", 8, 52, 150, 18);
  auto& indent =
      Place<Frame>("Frame4", &cm, "コメントのみの行のインデント", 188, 28, 174, 128);
  Place<OptionButton>("optCMoff_non", &indent, "編集しない", 8, 8, 150, 18);
  Place<OptionButton>("optCMoff_up", &indent, "直前のコードにあわせる", 8, 30, 150, 18);
  Place<OptionButton>("optCMoff_down", &indent, "直後のコードにあわせる", 8, 52, 150, 18);
  Place<OptionButton>("optCMoff_const", &indent, "一定にする", 8, 74, 150, 18);
  Place<Label>("Label2", &indent, "インデント桁数", 8, 100, 66, 12);
  Place<ComboBox>("cboCMoff_num", &indent, "", 80, 97, 48, 18);
  auto& insert = Place<Frame>("Frame6", &cm, "コメントの挿入", 12, 162, 350, 80);
  Place<Label>("Label5", &insert, "定型文", 12, 10, 40, 12);
  Place<TextBox>("txtCMinsert", &insert, "", 56, 7, 280, 18);
  Place<CheckBox>("chkCMtimestmp", &insert, "タイムスタンプを付加する", 12, 34, 200, 18);

  // Other options.
  auto& ot = Place<Page>("Page4", &pages, "その他", 0, 0, 375, 252);
  Place<CheckBox>("chkOTdim_cr", &ot, "宣言文を強制的に一行一変数とする（「,」で改行する）",
                12, 12, 340, 18);
  Place<CheckBox>("chkOTdim_as", &ot, "宣言文のAS句を揃える", 12, 36, 340, 18);
  Place<CheckBox>("chkOTsplit", &ot, "「:」の使用時、強制的に一行一命令とする", 12, 60, 340,
                18);
  Place<Label>("Label3", &ot, "インデント単位桁数", 12, 87, 90, 12);
  Place<ComboBox>("cboOTind_num", &ot, "", 108, 84, 48, 18);
  Place<CheckBox>("chkOTnullRow", &ot, "空白行は削除する", 12, 110, 340, 18);

  // The buttons below the pages, left to right.
  Place<CommandButton>("cmdMAupdate", nullptr, "更新して閉じる", 99, 284, 96, 24).on_click =
      [this] { cmdMAupdate_Click(); };
  // These three buttons have no parent, so they sit on the form itself rather than on a page.
  Place<CommandButton>("cmdMAdefault", nullptr, "デフォルトに戻す", 201, 284, 96, 24)
      .on_click = [this] { cmdMAdefault_Click(); };
  Place<CommandButton>("cmdMAcancel", nullptr, "Cancel", 303, 284, 84, 24).on_click = [this] {
    cmdMAcancel_Click();
  };

  // These handlers are bound only after the placing above, so Get can find each control by name.
  Get<CommandButton>("cmdKWadd").on_click = [this] { cmdKWadd_Click(); };
  Get<CommandButton>("cmdKWdel").on_click = [this] { cmdKWdel_Click(); };
  lstKW_->on_change = [this] { lstKW_Change(); };
  // Closing by the frame writes nothing, as Cancel does; no handler is needed.
}

void frmOption::UserForm_Initialize() {
  // The constructor leaves the combo lists empty; they are filled here, before the settings are
  // applied.
  FillNumbers(Get<ComboBox>("cboCR"), 30, 100, 5);
  FillNumbers(Get<ComboBox>("cboCMoff_num"), 0, 50, 5);
  FillNumbers(Get<ComboBox>("cboOTind_num"), 1, 10, 1);
  // An unreadable section has been reported by the reader; the dialog goes on
  // with its controls as designed.
  if (const auto entries = qv_ReadUserSection()) {
    // Entries are applied in file order, so when a key appears twice the later value wins.
    for (const auto& item : *entries) ApplyEntry(item);
  }
}

// Chooses what to do by the key's prefix. cbo/txt sets the text, chk sets the tick from ReadBool,
// key_ appends a keyword row, and any other key is an option group. A name that is found but
// belongs to another kind of control is skipped.
void frmOption::ApplyEntry(const std::string& item) {
  const SettingEntry e = SplitEntry(item);
  if (IsTextKey(e.key)) {
    Control* c = Find(e.key);
    if (c && c->kind() == forms::Kind::kComboBox) static_cast<ComboBox*>(c)->SetText(e.value);
    if (c && c->kind() == forms::Kind::kTextBox) static_cast<TextBox*>(c)->SetText(e.value);
  } else if (text::StartsWith(e.key, "chk")) {
    Control* c = Find(e.key);
    if (c && c->kind() == forms::Kind::kCheckBox) {
      static_cast<CheckBox*>(c)->SetValue(ReadBool(e.value));
    }
  } else if (text::StartsWith(e.key, kKeywordPrefix)) {
    // Keyword rows are always appended and never merged with existing rows, so restoring defaults
    // over the user's list can list the same keyword twice.
    lstKW_->AddItem(e.key.substr(kKeywordPrefix.size()));
    lstKW_->SetList(lstKW_->ListCount() - 1, 1, e.value);
  } else {
    // An option group: the value names the button to select.
    Control* c = Find(e.value);
    if (c && c->kind() == forms::Kind::kOptionButton) static_cast<OptionButton*>(c)->SetValue(true);
  }
}

// Shows the selected row's class by turning on the matching class button. When the stored class
// has no button, the buttons stay as they were and the row keeps its code.
void frmOption::lstKW_Change() {
  const long row = lstKW_->ListIndex();
  if (row < 0) return;
  Control* c = Find(std::string(kClassButtonPrefix) + lstKW_->List(row, 1));
  if (c && c->kind() == forms::Kind::kOptionButton) static_cast<OptionButton*>(c)->SetValue(true);
}

// With no row selected this does nothing, so choosing a class before picking a row changes no row.
void frmOption::SetSelectedClass(const char* code) {
  const long row = lstKW_->ListIndex();
  if (row < 0) return;
  lstKW_->SetList(row, 1, code);
}

void frmOption::optKW_C0Ninc1_Click() { SetSelectedClass("C0Ninc1"); }
void frmOption::optKW_CcNinc1_Click() { SetSelectedClass("CcNinc1"); }
void frmOption::optKW_CcNinc2_Click() { SetSelectedClass("CcNinc2"); }
void frmOption::optKW_Cdec1Nc_Click() { SetSelectedClass("Cdec1Nc"); }
void frmOption::optKW_Cdec1Ndec1_Click() { SetSelectedClass("Cdec1Ndec1"); }
void frmOption::optKW_Cdec2Ndec2_Click() { SetSelectedClass("Cdec2Ndec2"); }

// Trims blanks first; a text that is blank after trimming is ignored without any message. The
// duplicate check runs before the "=" check and is exact and case-sensitive, so "if" is added
// beside "If". A duplicate also clears the box, while a text containing "=" is left in it.
void frmOption::cmdKWadd_Click() {
  const std::string keyword = text::Trim(txtKW_new_->Text());
  if (keyword.empty()) return;
  for (long r = 0; r < lstKW_->ListCount(); ++r) {
    if (lstKW_->List(r, 0) == keyword) {
      CurrentUi().MsgBox(kMsgKeywordExists);
      txtKW_new_->SetText("");
      return;
    }
  }
  if (keyword.find('=') != std::string::npos) {
    CurrentUi().MsgBox(kMsgKeywordHasEqualSign);
    return;
  }
  lstKW_->AddItem(keyword);
  const long row = lstKW_->ListCount() - 1;
  lstKW_->SetList(row, 1, kNewKeywordClass);
  // Selecting the new row makes the class buttons show C0Ninc1 for it.
  lstKW_->SetListIndex(row);
  txtKW_new_->SetText("");
}

void frmOption::cmdKWdel_Click() {
  const long row = lstKW_->ListIndex();
  // With no row selected, Delete does nothing; after a removal the test expects no row to be
  // selected.
  if (row >= 0) lstKW_->RemoveItem(row);
}

// Builds the whole section from the dialog's current state, never from the file. A text control
// writes "name=" even when empty, and a check box writes True or False.
void frmOption::cmdMAupdate_Click() {
  SettingEntries entries;
  for (const auto& c : Controls()) {
    const std::string& name = c->Name();
    switch (c->kind()) {
      case forms::Kind::kComboBox:
        if (IsTextKey(name)) entries.push_back(name + "=" + static_cast<ComboBox&>(*c).Text());
        break;
      case forms::Kind::kTextBox:
        if (IsTextKey(name)) entries.push_back(name + "=" + static_cast<TextBox&>(*c).Text());
        break;
      case forms::Kind::kCheckBox:
        if (text::StartsWith(name, "chk")) {
          entries.push_back(name + "=" + (static_cast<CheckBox&>(*c).Value() ? "True" : "False"));
        }
        break;
      case forms::Kind::kOptionButton:
        // Only the setting groups; the keyword class buttons edit the list.
        if (text::StartsWith(name, "optC") && static_cast<OptionButton&>(*c).Value()) {
          // The group key is the name up to its first "_", so optCRprc1_hikisu writes
          // "optCRprc1=optCRprc1_hikisu". A group with no button selected writes no entry at all.
          entries.push_back(name.substr(0, name.find('_')) + "=" + name);
        }
        break;
      default:
        break;
    }
  }
  // Keyword rows come after all control entries, in list order.
  for (long r = 0; r < lstKW_->ListCount(); ++r) {
    entries.push_back(std::string(kKeywordPrefix) + lstKW_->List(r, 0) + "=" + lstKW_->List(r, 1));
  }
  // A failed write has been reported by the writer; the dialog closes all the
  // same and the file keeps what it had.
  qv_WriteUserSection(entries);
  // Close is called even if the write failed.
  Close();
}

// Defaults are applied on top of the current state without clearing it first. Keys missing from
// the defaults keep their current values, and nothing is written until cmdMAupdate_Click.
void frmOption::cmdMAdefault_Click() {
  const auto entries = qv_ReadDefaultSection();
  if (!entries) return;
  for (const auto& item : *entries) ApplyEntry(item);
}

void frmOption::cmdMAcancel_Click() { Close(); }

// UserForm_Initialize must run before Show, because the constructor leaves the combo lists empty
// and applies no settings.
void ShowOptionsDialog() {
  frmOption dialog;
  dialog.UserForm_Initialize();
  dialog.Show();
}

}  // namespace trevalo
