// The options dialog frmOption: edits every setting of "UserSection". The
// names of its controls are the keys of the settings file, so it keeps no
// table of keys: a new setting is a new control with the right name.
#pragma once

#include <string>

#include "forms/form.h"

namespace trevalo {

inline constexpr const char* kMsgKeywordExists = "そのキーワードはすでに登録されています";
// A keyword is saved as "key_KEYWORD=CLASS" and read back up to its first
// "=", so a keyword holding "=" would come back as another keyword.
inline constexpr const char* kMsgKeywordHasEqualSign = "キーワードに「=」は使えません";

class frmOption : public forms::Form {
 public:
  // Builds the controls as designed: nothing selected, nothing ticked, every
  // box empty, the handlers bound.
  frmOption();

  // Fills the combo lists and applies "UserSection".
  void UserForm_Initialize();

  void cmdKWadd_Click();
  void cmdKWdel_Click();
  void lstKW_Change();
  void optKW_C0Ninc1_Click();
  void optKW_CcNinc1_Click();
  void optKW_CcNinc2_Click();
  void optKW_Cdec1Nc_Click();
  void optKW_Cdec1Ndec1_Click();
  void optKW_Cdec2Ndec2_Click();
  void cmdMAupdate_Click();
  void cmdMAdefault_Click();
  void cmdMAcancel_Click();

  forms::ListBox& lstKW() const { return *lstKW_; }
  forms::TextBox& txtKW_new() const { return *txtKW_new_; }

 private:
  // The loading rule shared by opening and restoring defaults. An entry that
  // names no control of the dialog is skipped.
  void ApplyEntry(const std::string& item);
  // Gives the selected keyword the class `code`.
  void SetSelectedClass(const char* code);

  forms::ListBox* lstKW_ = nullptr;
  forms::TextBox* txtKW_new_ = nullptr;
};

// Opens the options dialog modally; returns when it has closed.
void ShowOptionsDialog();

}  // namespace trevalo
