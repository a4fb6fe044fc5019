/*
 * Runs the options dialog end to end on a test editor. Each test writes a settings file and opens
 * the dialog the way the menu item does. While the dialog is modal, it acts on it through text
 * commands of the form driver, then checks the controls, the list rows, the messages shown and the
 * section saved in the file. The dialog is never built directly: every test goes through
 * ShowOptionsDialog, so initialization and saving run as they do in use.
 */
#include "settings/frm_option.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/driver.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "settings/settings_file.h"
#include "testing/test_editor.h"

namespace trevalo {
namespace {

using Lines = std::vector<std::string>;

// A user's settings, written in the order the dialog itself writes them.
const Lines kUser = {
    "txtKW_new=Do While",
    "cboCR=75",
    "optCRprc1=optCRprc1_hikisu",
    "optCRoth=optCRoth_all",
    "chkCM_del=True",
    "optCMon=optCMon_up",
    "optCMoff=optCMoff_const",
    "cboCMoff_num=7",
    "txtCMinsert=概要：",
    "chkCMtimestmp=True",
    "chkOTdim_cr=False",
    "chkOTdim_as=True",
    "chkOTsplit=True",
    "cboOTind_num=3",
    "chkOTnullRow=False",
    "key_Sub=C0Ninc1",
    "key_If=CcNinc1",
    "key_End If=Cdec1Ndec1",
};

// Each test gets its own TestEditor, which supplies the settings file and records the message
// boxes shown.
class FrmOptionTest : public ::testing::Test {
 protected:
  // Opens the dialog as the menu item does; `user` acts while it is open.
  void Open(const std::function<void(frmOption&)>& user) {
    // The hook is called when the dialog is shown modally. The window is cast to frmOption, and a
    // null `user` leaves the dialog untouched.
    ed.ui.on_modal = [&](ModalWindow& w) {
      if (user) user(static_cast<frmOption&>(forms::AsForm(w)));
    };
    ShowOptionsDialog();
  }
  // Sends a single driver command such as "show", "rows", "set", "press", "pick", "choose",
  // "check" or "close" and returns its text output.
  static std::string Do(frmOption& f, const Lines& args) { return forms::Drive(f, args); }
  // Reads the section back through the profile reader rather than the dialog's own reader.
  static Lines UserSection() { return profile::ReadSection(qv_IniPath, "UserSection").entries; }
  // Raw file bytes, used to prove that the file was not touched at all.
  static std::string FileBytes() { return files::ReadBytes(qv_IniPath); }

  testing::TestEditor ed;
};

TEST_F(FrmOptionTest, OpeningShowsTheDesignedDialogFilledFromTheUserSection) {
  ed.WriteSettings(kUser);
  std::string shown, rows;
  Open([&](frmOption& f) {
    EXPECT_EQ(f.Caption(), "Trevaloのオプション");
    EXPECT_EQ(f.Width(), 399);
    EXPECT_EQ(f.Height(), 334);
    shown = Do(f, {"show"});
    rows = Do(f, {"rows", "lstKW"});
    Do(f, {"press", "cmdMAcancel"});
  });
  // Each line reads name, kind, value. Check and option buttons show on/off, the MultiPage shows
  // its selected page, and lstKW shows nothing because no row is selected.
  EXPECT_EQ(shown,
            "MultiPage1\tMultiPage\tPage5\n"
            "Page5\tPage\tキーワード\n"
            "lstKW\tListBox\t\n"
            "Label4\tLabel\t新規登録\n"
            "txtKW_new\tTextBox\tDo While\n"
            "cmdKWadd\tCommandButton\t登録\n"
            "cmdKWdel\tCommandButton\t削除\n"
            "Frame5\tFrame\tインデント処理区分\n"
            "optKW_C0Ninc1\tOptionButton\toff\n"
            "optKW_CcNinc1\tOptionButton\toff\n"
            "optKW_CcNinc2\tOptionButton\toff\n"
            "optKW_Cdec1Nc\tOptionButton\toff\n"
            "optKW_Cdec1Ndec1\tOptionButton\toff\n"
            "optKW_Cdec2Ndec2\tOptionButton\toff\n"
            "Page1\tPage\t改行\n"
            "Label1\tLabel\t改行桁数\n"
            "cboCR\tComboBox\t75\n"
            "Frame1\tFrame\tプロシージャの一行目\n"
            "optCRprc1_non\tOptionButton\toff\n"
            "optCRprc1_oth\tOptionButton\toff\n"
            "optCRprc1_hikisu\tOptionButton\ton\n"
            "Frame2\tFrame\tその他の行\n"
            "optCRoth_non\tOptionButton\toff\n"
            "optCRoth_select\tOptionButton\toff\n"
            "optCRoth_all\tOptionButton\ton\n"
            "Page2\tPage\tコメント\n"
            "chkCM_del\tCheckBox\ton\n"
            "Frame3\tFrame\tコード行のコメントの移動\n"
            "optCMon_non\tOptionButton\toff\n"
            "optCMon_up\tOptionButton\ton\n"
            "optCMon_down\tOptionButton\toff\n"
            "Frame4\tFrame\tコメントのみの行のインデント\n"
            "optCMoff_non\tOptionButton\toff\n"
            "optCMoff_up\tOptionButton\toff\n"
            "optCMoff_down\tOptionButton\toff\n"
            "optCMoff_const\tOptionButton\ton\n"
            "Label2\tLabel\tインデント桁数\n"
            "cboCMoff_num\tComboBox\t7\n"
            "Frame6\tFrame\tコメントの挿入\n"
            "Label5\tLabel\t定型文\n"
            "txtCMinsert\tTextBox\t概要：\n"
            "chkCMtimestmp\tCheckBox\ton\n"
            "Page4\tPage\tその他\n"
            "chkOTdim_cr\tCheckBox\toff\n"
            "chkOTdim_as\tCheckBox\ton\n"
            "chkOTsplit\tCheckBox\ton\n"
            "Label3\tLabel\tインデント単位桁数\n"
            "cboOTind_num\tComboBox\t3\n"
            "chkOTnullRow\tCheckBox\toff\n"
            "cmdMAupdate\tCommandButton\t更新して閉じる\n"
            "cmdMAdefault\tCommandButton\tデフォルトに戻す\n"
            "cmdMAcancel\tCommandButton\tCancel\n");
  // Rows appear in file order, with the keyword and class separated by a tab.
  EXPECT_EQ(rows, "Sub\tC0Ninc1\nIf\tCcNinc1\nEnd If\tCdec1Ndec1\n");
  EXPECT_TRUE(ed.ui.messages.empty());
}

TEST_F(FrmOptionTest, OnlyListedNumbersAreTypedIntoTheColumnCount) {
  ed.WriteSettings(kUser);
  Open([&](frmOption& f) {
    const auto& cr = f.Get<forms::ComboBox>("cboCR");
    // From 30 to 100 in steps of 5 gives (100 - 30) / 5 + 1 = 15 items.
    EXPECT_EQ(cr.Items().size(), 15u);
    EXPECT_EQ(cr.Items().front(), "30");
    EXPECT_EQ(cr.Items().back(), "100");
    EXPECT_EQ(f.Get<forms::ComboBox>("cboCMoff_num").Items(),
              (Lines{"0", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50"}));
    EXPECT_EQ(f.Get<forms::ComboBox>("cboOTind_num").Items(),
              (Lines{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // Rejected because cboCR only takes listed items: one value is not in the list, one is empty,
    // one has a full-width digit, and one has a leading blank.
    for (const char* refused : {"83", "", "8０", " 85"}) {
      EXPECT_THROW(Do(f, {"set", "cboCR", refused}), forms::FormError) << refused;
    }
    Do(f, {"set", "cboCR", "85"});
    Do(f, {"set", "cboCMoff_num", "7"});
    // cboOTind_num has no match requirement, so the full-width "２" is accepted and saved exactly
    // as typed.
    Do(f, {"set", "cboOTind_num", "２"});
    Do(f, {"press", "cmdMAupdate"});
  });
  const Lines saved = UserSection();
  // Indices follow the order of placement: 0 txtKW_new, 1 cboCR, 7 cboCMoff_num and 13
  // cboOTind_num.
  EXPECT_EQ(saved[1], "cboCR=85");
  EXPECT_EQ(saved[7], "cboCMoff_num=7");
  EXPECT_EQ(saved[13], "cboOTind_num=２");
}

// The writer walks the controls, not the file: entries come out in the
// dialog's order whatever order they were read in, an entry that names no
// control is dropped, and a group with no selected button writes nothing.
TEST_F(FrmOptionTest, SavingWritesControlsInTheirOrderThenTheKeywordRows) {
  // Mixes controls that do not exist, values naming missing buttons, a label's name, a line with
  // no "=", an unknown class, a value containing "=", and a group given twice where the later
  // entry wins.
  ed.WriteSettings({
      "key_Sub=C0Ninc1",
      "chkOTnullRow=True",
      "cboCR=60",
      "optCRprc1=optCRprc1_oth",
      "optCRoth=optCRoth_non",
      "cboGone=1",
      "chkGone=True",
      "txtGone=x",
      "optCMoff=optCMoff_gone",
      "Label1=optCMon_gone",
      "no equal sign",
      "key_Wend=NoSuchClass",
      "txtCMinsert=a=b",
      "key_If=CcNinc1",
      "optCRprc1=optCRprc1_non",
  });
  Open([&](frmOption& f) { Do(f, {"press", "cmdMAupdate"}); });
  // The optCMon and optCMoff groups select nothing, so they are missing. Empty text controls still
  // write "name=", txtCMinsert keeps only "a", and keyword rows follow in the order they were
  // read.
  EXPECT_EQ(UserSection(), (Lines{
                               "txtKW_new=",
                               "cboCR=60",
                               "optCRprc1=optCRprc1_non",
                               "optCRoth=optCRoth_non",
                               "chkCM_del=False",
                               "cboCMoff_num=",
                               "txtCMinsert=a",
                               "chkCMtimestmp=False",
                               "chkOTdim_cr=False",
                               "chkOTdim_as=False",
                               "chkOTsplit=False",
                               "cboOTind_num=",
                               "chkOTnullRow=True",
                               "key_Sub=C0Ninc1",
                               "key_Wend=NoSuchClass",
                               "key_If=CcNinc1",
                           }));
  EXPECT_TRUE(ed.ui.messages.empty());
}

TEST_F(FrmOptionTest, KeywordsAreAddedClassifiedAndDeleted) {
  ed.WriteSettings(kUser);
  Open([&](frmOption& f) {
    // Returns the keyword list as rows of keyword, tab and class.
    const auto rows = [&] { return Do(f, {"rows", "lstKW"}); };
    // Finds the control's line in the "show" output, skips past the kind column and returns the
    // rest of that line.
    const auto value = [&](const std::string& name) {
      const std::string shown = Do(f, {"show"});
      const std::size_t at = shown.find(name + "\t");
      const std::size_t value_at = shown.find('\t', at + name.size() + 1) + 1;
      return shown.substr(value_at, shown.find('\n', at) - value_at);
    };
    const std::string before = rows();

    // Blanks only: nothing happens, not even a message.
    Do(f, {"set", "txtKW_new", "   "});
    Do(f, {"press", "cmdKWadd"});
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(ed.ui.messages.empty());

    // A keyword already listed, blanks around it.
    Do(f, {"set", "txtKW_new", " If "});
    Do(f, {"press", "cmdKWadd"});
    // Exactly one message is expected, and the box is cleared.
    EXPECT_EQ(ed.ui.messages, Lines{kMsgKeywordExists});
    EXPECT_EQ(value("txtKW_new"), "");
    EXPECT_EQ(rows(), before);

    // A keyword holding "=" would read back as another keyword.
    Do(f, {"set", "txtKW_new", "a=b"});
    Do(f, {"press", "cmdKWadd"});
    // The "=" message follows the earlier one.
    EXPECT_EQ(ed.ui.messages.back(), kMsgKeywordHasEqualSign);
    EXPECT_EQ(rows(), before);

    // The same keyword in other letter case is another keyword: it goes to
    // the end, selected, with the first class.
    Do(f, {"choose", "optKW_Cdec2Ndec2"});  // no row selected: changes nothing
    EXPECT_EQ(rows(), before);
    Do(f, {"set", "txtKW_new", "if"});
    Do(f, {"press", "cmdKWadd"});
    EXPECT_EQ(rows(), before + "if\tC0Ninc1\n");
    // The driver numbers rows from 1, so the new fourth row shows as "4".
    EXPECT_EQ(value("lstKW"), "4");
    EXPECT_EQ(value("optKW_C0Ninc1"), "on");
    EXPECT_EQ(value("optKW_Cdec2Ndec2"), "off");
    EXPECT_EQ(value("txtKW_new"), "");
    EXPECT_EQ(f.lstKW().Value(), "C0Ninc1");

    // Selecting a row shows its class; choosing a class changes the row.
    Do(f, {"pick", "lstKW", "3"});
    // Row 3 is "End If", whose class Cdec1Ndec1 turns on its button.
    EXPECT_EQ(value("optKW_Cdec1Ndec1"), "on");
    Do(f, {"choose", "optKW_Cdec2Ndec2"});
    EXPECT_EQ(rows(), "Sub\tC0Ninc1\nIf\tCcNinc1\nEnd If\tCdec2Ndec2\nif\tC0Ninc1\n");

    // Delete needs a selected row.
    const std::string four = rows();
    // "pick" with no row clears the selection, so the Delete that follows must change nothing.
    Do(f, {"pick", "lstKW"});
    Do(f, {"press", "cmdKWdel"});
    EXPECT_EQ(rows(), four);
    Do(f, {"pick", "lstKW", "2"});
    Do(f, {"press", "cmdKWdel"});
    EXPECT_EQ(rows(), "Sub\tC0Ninc1\nEnd If\tCdec2Ndec2\nif\tC0Ninc1\n");
    // After a deletion no row is selected.
    EXPECT_EQ(value("lstKW"), "");

    Do(f, {"set", "txtKW_new", "Select Case"});
    Do(f, {"press", "cmdMAupdate"});
  });
  const Lines saved = UserSection();
  // 18 entries: the 15 control entries of kUser's layout plus the three remaining keyword rows.
  ASSERT_EQ(saved.size(), 18u);
  EXPECT_EQ(saved.front(), "txtKW_new=Select Case");
  EXPECT_EQ(Lines(saved.end() - 3, saved.end()),
            (Lines{"key_Sub=C0Ninc1", "key_End If=Cdec2Ndec2", "key_if=C0Ninc1"}));
  // The two messages are for the duplicate and for the "=".
  EXPECT_EQ(ed.ui.messages.size(), 2u);

  // The new-keyword box gets its text back at the next opening.
  std::string box;
  // The second opening reads the file just saved; txtKW_new is saved like any other text box.
  Open([&](frmOption& f) { box = f.txtKW_new().Text(); });
  EXPECT_EQ(box, "Select Case");
}

TEST_F(FrmOptionTest, ARowWhoseClassNamesNoButtonKeepsItsClass) {
  ed.WriteSettings({"key_Sub=C0Ninc1", "key_Wend=NoSuchClass"});
  Open([&](frmOption& f) {
    Do(f, {"pick", "lstKW", "1"});
    // Row 2's class names no button, so the button turned on for row 1 stays on.
    Do(f, {"pick", "lstKW", "2"});
    EXPECT_TRUE(f.Get<forms::OptionButton>("optKW_C0Ninc1").Value());
    Do(f, {"press", "cmdMAupdate"});
  });
  const Lines saved = UserSection();
  EXPECT_EQ(saved.back(), "key_Wend=NoSuchClass");
}

// Defaults are applied over the dialog as it stands: keys missing from them
// keep the user's value, and keywords are added after the user's rows.
TEST_F(FrmOptionTest, RestoreDefaultsThenSaveListsSharedKeywordsTwice) {
  // The first list is the user section and the second is the default section.
  ed.WriteSettings({"cboCR=60", "chkOTsplit=True", "optCRprc1=optCRprc1_oth", "key_Sub=C0Ninc1",
                    "key_If=CcNinc1"},
                   {"txtKW_new=", "cboCR=80", "chkOTsplit=False", "optCRoth=optCRoth_select",
                    "key_If=CcNinc1", "key_For=CcNinc1"});
  const std::string file = FileBytes();
  Open([&](frmOption& f) {
    Do(f, {"set", "txtKW_new", "Loop"});
    Do(f, {"pick", "lstKW", "1"});
    Do(f, {"press", "cmdMAdefault"});
    // Restoring defaults keeps the dialog open and writes nothing to the file.
    EXPECT_FALSE(f.Closed());
    EXPECT_EQ(FileBytes(), file);
    Do(f, {"press", "cmdMAupdate"});
  });
  // The defaults replace txtKW_new ("Loop" becomes empty), cboCR and optCRoth. optCRprc1 keeps the
  // user's value because the defaults lack it, and key_If appears twice because rows are only ever
  // appended.
  EXPECT_EQ(UserSection(), (Lines{
                               "txtKW_new=",
                               "cboCR=80",
                               "optCRprc1=optCRprc1_oth",
                               "optCRoth=optCRoth_select",
                               "chkCM_del=False",
                               "cboCMoff_num=",
                               "txtCMinsert=",
                               "chkCMtimestmp=False",
                               "chkOTdim_cr=False",
                               "chkOTdim_as=False",
                               "chkOTsplit=False",
                               "cboOTind_num=",
                               "chkOTnullRow=False",
                               "key_Sub=C0Ninc1",
                               "key_If=CcNinc1",
                               "key_If=CcNinc1",
                               "key_For=CcNinc1",
                           }));
  EXPECT_TRUE(ed.ui.messages.empty());
}

TEST_F(FrmOptionTest, CancelAndClosingByTheFrameWriteNothing) {
  struct Case {
    const char* name;
    // An empty action leaves the dialog open when the callback returns.
    Lines last;  // the user's last action; none leaves the dialog open
  };
  const Case cases[] = {
      {"Cancel", {"press", "cmdMAcancel"}},
      {"frame", {"close"}},
      {"left open", {}},
  };
  for (const auto& c : cases) {
    // The same lines go in both sections, so restoring defaults reapplies the user's values.
    ed.WriteSettings(kUser, kUser);
    const std::string file = FileBytes();
    bool closed = false;
    frmOption* seen = nullptr;
    Open([&](frmOption& f) {
      seen = &f;
      Do(f, {"set", "cboCR", "100"});
      Do(f, {"check", "chkOTsplit", "off"});
      Do(f, {"press", "cmdMAdefault"});
      Do(f, {"set", "txtKW_new", "Wend"});
      Do(f, {"press", "cmdKWadd"});
      if (!c.last.empty()) Do(f, c.last);
      closed = f.Closed();
    });
    // Only the two cases with a final action end with the dialog closed.
    EXPECT_EQ(closed, !c.last.empty()) << c.name;
    // Checks that the callback actually ran, so the byte comparison is not empty.
    EXPECT_NE(seen, nullptr) << c.name;
    EXPECT_EQ(FileBytes(), file) << c.name;
  }
}

TEST_F(FrmOptionTest, AFailedWriteIsReportedAndKeepsTheSection) {
  // A settings file in the legacy code page cannot hold every character; a
  // template text with one that does not fit makes the write fail.
  const Encoding cp932{Encoding::Kind::kLegacy, 932};
  // The file is written straight in the legacy code page, bypassing the dialog.
  files::WriteAtomic(qv_IniPath, Encode("[UserSection]\r\ntxtCMinsert=概要：\r\n"
                                        "key_If=CcNinc1\r\n",
                                        cp932));
  const std::string file = FileBytes();
  bool closed = false;
  Open([&](frmOption& f) {
    // The emoji cannot be encoded in that code page.
    Do(f, {"set", "txtCMinsert", "概要：🙂"});
    Do(f, {"press", "cmdMAupdate"});
    closed = f.Closed();
  });
  // The dialog closes even though saving failed.
  EXPECT_TRUE(closed);
  EXPECT_EQ(ed.ui.messages, Lines{kMsgIniUnwritable});
  // The failed write leaves every byte of the file as it was.
  EXPECT_EQ(FileBytes(), file);
  EXPECT_EQ(qv_ReadUserSection(), (Lines{"txtCMinsert=概要：", "key_If=CcNinc1"}));
}

// No settings are written, so reading both the user and the default section fails.
TEST_F(FrmOptionTest, UnreadableSectionsAreReportedAndTheDialogGoesOn) {
  std::string designed, after_restore;
  Open([&](frmOption& f) {
    designed = Do(f, {"show"});
    Do(f, {"press", "cmdMAdefault"});
    after_restore = Do(f, {"show"});
    Do(f, {"set", "cboCR", "85"});
    Do(f, {"press", "cmdMAupdate"});
  });
  // One message comes from opening and one from restoring defaults.
  EXPECT_EQ(ed.ui.messages, (Lines{kMsgIniUnreadable, kMsgIniUnreadable}));
  EXPECT_EQ(after_restore, designed);
  // Nothing is on or selected and cboCR is empty, since the dialog stays as designed.
  EXPECT_EQ(designed.find("\ton\n"), std::string::npos);
  EXPECT_NE(designed.find("cboCR\tComboBox\t\n"), std::string::npos);
  const Lines saved = UserSection();
  // 11 entries: 13 control entries minus the optCRprc1 and optCRoth groups, which have nothing
  // selected, and no keyword rows.
  ASSERT_EQ(saved.size(), 11u);
  EXPECT_EQ(saved[1], "cboCR=85");
}

}  // namespace
}  // namespace trevalo
