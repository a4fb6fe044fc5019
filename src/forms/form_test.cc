/*
 * Tests for the headless forms, built on SampleForm, whose handlers append to a shared log. Each
 * test drives the form with word commands through Drive ("choose", "pick", "set", "check",
 * "press", "show", "rows", "close"). It then checks control values, the log and the text Drive
 * returns. A refused command must throw FormError and leave both the "show" listing and the log as
 * they were. The last test installs a RecordingUi so that Show hands the form to its on_modal
 * callback, and checks each way the modal run can end.
 */
#include "forms/form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/driver.h"
#include "platform/ui.h"

namespace trevalo::forms {
namespace {

// A small window with one control of every kind, two option groups in two
// frames, and handlers that log what ran.
class SampleForm : public Form {
 public:
  // The order of these Add calls is the order of the "show" listing in
  // ShowAndRowsPrintTheExactFormat, so adding, removing or reordering a control changes that
  // expected text.
  SampleForm() : Form("frmSample", "見本") {
    auto& pages = Add<MultiPage>("Pages");
    auto& page = Add<Page>("PageA", &pages, "一");
    Add<Page>("PageB", &pages, "二");
    Add<Label>("Label1", &page, "名前");
    Add<TextBox>("txtName", &page);
    auto& scope = Add<Frame>("Frame1", &page, "対象");
    // optProc and optMdl share Frame1 and form one group. optNames and optVars in Frame2 form
    // another. Only the Frame1 buttons log their clicks.
    Add<OptionButton>("optProc", &scope, "手続き").on_click = [this] { log.push_back("optProc"); };
    Add<OptionButton>("optMdl", &scope, "モジュール").on_click = [this] { log.push_back("optMdl"); };
    auto& kind = Add<Frame>("Frame2", &page, "種類");
    Add<OptionButton>("optNames", &kind, "名前");
    Add<OptionButton>("optVars", &kind, "変数");
    Add<CheckBox>("chkOn", &page, "有効");
    auto& n = Add<ComboBox>("cboN", &page);
    n.AddItem("1");
    n.AddItem("2");
    n.SetMatchRequired(true);
    // The handler reads the value back through Get, so it logs the state after the click has
    // flipped it: the first click logs "tglBig on".
    Add<ToggleButton>("tglBig", nullptr, "拡大").on_click = [this] {
      log.push_back(std::string("tglBig ") + (Get<ToggleButton>("tglBig").Value() ? "on" : "off"));
    };
    auto& list = Add<ListBox>("lstInfo");
    list.SetColumnCount(2);
    list.SetMultiSelect(ListBox::Selection::kExtended);
    // Three rows, each with the name in column 0 and name + ".x" in column 1. ListCount() - 1 is
    // the row just added, e.g. row 0 holds Module1 and Module1.x.
    for (const char* name : {"Module1", "Class1", "Form1"}) {
      list.AddItem(name);
      list.SetList(list.ListCount() - 1, 1, std::string(name) + ".x");
    }
    list.on_change = [this] { log.push_back("lstInfo"); };
    // The button closes the form itself, so pressing it ends a modal run without on_query_close,
    // and the log holds only "cmdOK".
    Add<CommandButton>("cmdOK", nullptr, "OK").on_click = [this] {
      log.push_back("cmdOK");
      Close();
    };
    on_query_close = [this] { log.push_back("QueryClose"); };
  }
  std::vector<std::string> log;
};

TEST(FormsTest, OptionButtonsClearOnlyTheirOwnFrame) {
  SampleForm f;
  // optMdl clears optProc because they share Frame1, but optVars stays selected because it sits in
  // Frame2. Only the two Frame1 choices are logged.
  Drive(f, {"choose", "optProc"});
  Drive(f, {"choose", "optVars"});
  Drive(f, {"choose", "optMdl"});
  EXPECT_FALSE(f.Get<OptionButton>("optProc").Value());
  EXPECT_TRUE(f.Get<OptionButton>("optMdl").Value());
  EXPECT_TRUE(f.Get<OptionButton>("optVars").Value());
  // Code that sets the value it already has reports no click; a user's click
  // on the selected button does.
  f.Get<OptionButton>("optMdl").SetValue(true);
  // The third "optMdl" in the log comes from this click on the already selected button, not from
  // the SetValue(true) before it.
  Drive(f, {"choose", "optMdl"});
  EXPECT_EQ(f.log, (std::vector<std::string>{"optProc", "optMdl", "optMdl"}));
}

TEST(FormsTest, ToggleButtonFlipsAndReportsEachClick) {
  SampleForm f;
  // Two clicks go from off to on and back to off, and each one is logged.
  Drive(f, {"choose", "tglBig"});
  Drive(f, {"choose", "tglBig"});
  EXPECT_FALSE(f.Get<ToggleButton>("tglBig").Value());
  EXPECT_EQ(f.log, (std::vector<std::string>{"tglBig on", "tglBig off"}));
}

TEST(FormsTest, ListSelectionReportsChangesOnly) {
  SampleForm f;
  auto& list = f.Get<ListBox>("lstInfo");
  // "pick" takes 1-based row numbers in any order: "3" and "1" select rows 2 and 0.
  Drive(f, {"pick", "lstInfo", "3", "1"});
  EXPECT_TRUE(list.Selected(0));
  EXPECT_FALSE(list.Selected(1));
  EXPECT_TRUE(list.Selected(2));
  // The same set of rows in another order changes no selection, so on_change does not run.
  Drive(f, {"pick", "lstInfo", "1", "3"});  // same rows: no change
  // Removing Class1, which is not selected, leaves the selection as it was. Removing Module1 next
  // takes a selected row away and logs a change.
  list.RemoveItem(1);                       // an unselected row: no change
  EXPECT_EQ(f.log.size(), 1u);
  list.RemoveItem(0);
  EXPECT_EQ(f.log.size(), 2u);
  // "rows" prints every row, selected or not: cells joined by tabs, each row ending in a newline.
  EXPECT_EQ(Drive(f, {"rows", "lstInfo"}), "Form1\tForm1.x\n");

  // A single-selection list: the list index is the selected row and moves
  // with the rows above it; the value is the bound column.
  ListBox& single = f.Add<ListBox>("lstOne");
  single.SetColumnCount(2);
  // The bound column counts from 1, so Value reads column index 1, the "c" + keyword cell.
  single.SetBoundColumn(2);
  for (const char* k : {"If", "For", "Do"}) {
    single.AddItem(k);
    single.SetList(single.ListCount() - 1, 1, std::string("c") + k);
  }
  // In single selection this selects row 2 ("Do"), so Value gives "cDo".
  single.SetListIndex(2);
  EXPECT_EQ(single.Value(), "cDo");
  // Removing a row above the selection moves the list index from 2 to 1, and it still points at
  // "Do".
  single.RemoveItem(0);
  EXPECT_EQ(single.ListIndex(), 1);
  EXPECT_EQ(single.Value(), "cDo");
  // Removing the selected row leaves no selection: the index is -1 and Value is "".
  single.RemoveItem(1);
  EXPECT_EQ(single.ListIndex(), -1);
  EXPECT_EQ(single.Value(), "");
}

TEST(FormsTest, ShowAndRowsPrintTheExactFormat) {
  SampleForm f;
  Drive(f, {"set", "txtName", "Dim a"});
  Drive(f, {"set", "cboN", "2"});
  Drive(f, {"check", "chkOn", "on"});
  Drive(f, {"choose", "optMdl"});
  Drive(f, {"pick", "lstInfo", "2", "3"});
  // Each line gives name, kind and state. The state is the front page's name for a MultiPage, the
  // caption for a page, label, frame or command button, and the text for a text or combo box.
  // Option buttons, check boxes and toggle buttons show on or off, and a list box shows its
  // selected rows counted from 1.
  EXPECT_EQ(Drive(f, {"show"}),
            "Pages\tMultiPage\tPageA\n"
            "PageA\tPage\t一\n"
            "PageB\tPage\t二\n"
            "Label1\tLabel\t名前\n"
            "txtName\tTextBox\tDim a\n"
            "Frame1\tFrame\t対象\n"
            "optProc\tOptionButton\toff\n"
            "optMdl\tOptionButton\ton\n"
            "Frame2\tFrame\t種類\n"
            "optNames\tOptionButton\toff\n"
            "optVars\tOptionButton\toff\n"
            "chkOn\tCheckBox\ton\n"
            "cboN\tComboBox\t2\n"
            "tglBig\tToggleButton\toff\n"
            "lstInfo\tListBox\t2 3\n"
            "cmdOK\tCommandButton\tOK\n");
  // The listing covers all rows, whatever their selection.
  EXPECT_EQ(Drive(f, {"rows", "lstInfo"}),
            "Module1\tModule1.x\nClass1\tClass1.x\nForm1\tForm1.x\n");
  f.Get<ListBox>("lstInfo").Clear();
  EXPECT_EQ(Drive(f, {"rows", "lstInfo"}), "");
}

TEST(FormsTest, RefusedActionsNameTheProblemAndChangeNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each message is matched as a substring of the FormError text. "set" with the text split into
  // two words is a usage error, so a text with blanks must be passed as one argument.
  const Case cases[] = {
      {{}, "empty form command"},
      {{"jump"}, "unknown form command \"jump\""},
      {{"press", "cmdNope"}, "frmSample has no control \"cmdNope\""},
      {{"check", "txtName", "on"}, "txtName is a TextBox, not a CheckBox"},
      {{"set", "chkOn", "x"}, "chkOn is a CheckBox, not a TextBox or ComboBox"},
      {{"choose", "cmdOK"}, "cmdOK is a CommandButton, not an OptionButton or ToggleButton"},
      {{"check", "chkOn", "yes"}, "\"yes\" is neither on nor off"},
      {{"set", "txtName", "Dim", "a"}, "usage: set CONTROL TEXT"},
      {{"set", "cboN", "3"}, "cboN accepts only an item of its list (1, 2); \"3\" is not one"},
      {{"pick", "lstInfo", "4"}, "lstInfo has no row 4 (it has 3 rows)"},
      {{"pick", "lstInfo", "0"}, "lstInfo has no row 0"},
      {{"pick", "lstInfo", "1x"}, "lstInfo: \"1x\" is not a row number"},
      {{"rows", "txtName"}, "txtName is a TextBox, not a ListBox"},
      {{"press", "cmdOff"}, "cmdOff is disabled"},
  };
  for (const auto& c : cases) {
    SampleForm f;
    // A disabled button on each fresh form gives the "cmdOff is disabled" case something to
    // refuse.
    f.Add<CommandButton>("cmdOff").SetEnabled(false);
    // The listing is taken before the refused command so that the comparison after it proves
    // nothing changed.
    const std::string before = Drive(f, {"show"});
    try {
      Drive(f, c.args);
      ADD_FAILURE() << "no error for " << (c.args.empty() ? "" : c.args[0]);
    } catch (const FormError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(Drive(f, {"show"}), before);
    // A refused command must not run any handler.
    EXPECT_TRUE(f.log.empty());
  }
}

TEST(FormsTest, ClosingByTheFrameRunsQueryCloseAndEndsTheModalRun) {
  // The RecordingUi is in force only for the test's scope, and the destructor clears it again even
  // when an expectation fails.
  struct UiInForce {
    RecordingUi ui;
    UiInForce() { SetUi(&ui); }
    ~UiInForce() { SetUi(nullptr); }
  } in_force;
  RecordingUi& ui = in_force.ui;
  struct Case {
    const char* name;
    std::function<void(Form&)> drive;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"button", [](Form& f) { Drive(f, {"press", "cmdOK"}); }, {"cmdOK"}},
      {"frame", [](Form& f) { Drive(f, {"close"}); }, {"QueryClose"}},
      {"left open", [](Form& f) { Drive(f, {"choose", "optProc"}); }, {"optProc", "QueryClose"}},
      {"not driven", nullptr, {"QueryClose"}},
  };
  for (const auto& c : cases) {
    SampleForm f;
    // on_modal is reset for every case so the "not driven" case runs Show with no callback.
    ui.on_modal = nullptr;
    if (c.drive) ui.on_modal = [&](ModalWindow& w) { c.drive(AsForm(w)); };
    // When the callback returns with the form still open ("left open", "not driven"), the expected
    // log ends in "QueryClose", so the form is closed by its frame.
    f.Show();
    EXPECT_TRUE(f.Closed()) << c.name;
    EXPECT_EQ(f.log, c.log) << c.name;
    // Once closed, the form refuses even "show".
    EXPECT_THROW(Drive(f, {"show"}), FormError) << c.name;
  }
}

}  // namespace
}  // namespace trevalo::forms
