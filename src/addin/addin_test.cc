// The add-in connected to an in-memory editor with a real project: the menu
// it builds, the formatting commands clicked as a user clicks them, undo, and
// what connection and disconnection leave behind.
#include "testing/scoped_env.h"
#include "addin/addin.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/commands.h"
#include "addin/menu_table.h"
#include "editor/editor_error.h"
#include "formatter/passes.h"
#include "forms/form.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "settings/settings_file.h"
#include "testing/test_editor.h"
#include "undo/undo_store.h"

namespace trevalo {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Sets an environment variable (nullptr: removes it) for the life of the object.
using ::trevalo::testing::ScopedEnv;

// Every formatting option on; the keywords that the fixture's code uses.
const Lines kAllOn = {
    "cboCR=60",
    "optCRprc1=optCRprc1_hikisu",
    "optCRoth=optCRoth_select",
    "chkCM_del=False",
    "optCMon=optCMon_up",
    "optCMoff=optCMoff_down",
    "cboCMoff_num=0",
    "txtCMinsert=概要：",
    "chkCMtimestmp=False",
    "chkOTdim_cr=True",
    "chkOTdim_as=True",
    "chkOTsplit=True",
    "cboOTind_num=4",
    "chkOTnullRow=True",
    "key_Sub=C0Ninc1",
    "key_Function=C0Ninc1",
    "key_Property Get=C0Ninc1",
    "key_Property Let=C0Ninc1",
    "key_End Sub=Cdec1Ndec1",
    "key_End Function=Cdec1Ndec1",
    "key_End Property=Cdec1Ndec1",
    "key_If=CcNinc1",
    "key_Else=Cdec1Nc",
    "key_End If=Cdec1Ndec1",
    "key_For=CcNinc1",
    "key_Next=Cdec1Ndec1",
};

// A procedure that every pass has work in: a long declaration, a long
// statement, end-of-line and comment-only comments, a Dim of several
// variables, statements joined by ":" (one ending in an empty statement),
// blank lines, lines without indentation, and trailing blanks.
const Lines kModule = {
    "Option Explicit",
    "Private total As Double",
    "",
    "' 集計する",
    "Sub Summarize(ByVal rows As Long, ByVal factor As Double, Optional ByVal note As String = \"\")",
    "Dim i As Long, name As String",
    "Dim 合計 As Double   ' 合計値  ",
    "",
    "If rows > 0 Then",
    "x = 1: y = 2:",
    "    ",
    "For i = 1 To rows",
    "' 足していく",
    "合計 = 合計 + i * factor + Len(note) + Len(name) + rows * 2 + factor / 3   ",
    "Next",
    "End If",
    "End Sub",
};
constexpr long kCursor = 10;  // "x = 1: y = 2:"

// The run-all order.
const FormattingPass kRunAllOrder[10] = {
    qv_BreakOtherLines, qv_DeleteComments,   qv_MoveComments, qv_OneVarPerDim,
    qv_AlignAs,         qv_SplitStatements,  qv_DeleteBlankLines, qv_IndentKeywords,
    qv_BreakFirstLine,  qv_IndentCommentLines,
};

class AddinTest : public ::testing::Test {
 protected:
  AddinTest()
      : temp_(ed_.dir + "/tmp"),
        tmpdir_("TMPDIR", temp_.c_str()),
        home_("TREVALO_HOME", ed_.dir.c_str()) {
    fs::create_directory(temp_);
    ed_.WriteSettings(kAllOn);
  }

  void Connect() { addin_.AddinInstance_OnConnection(&ed_.vbe); }

  CommandBarControls& CodeWindowBar() { return ed_.vbe.CommandBars("Code Window").Controls(); }
  CommandBarControls& TopItems() { return CodeWindowBar().Item(kMenuCaption).CommandBar().Controls(); }
  CommandBarControls& SubItems() { return TopItems().Item(kTopItems[0].caption).CommandBar().Controls(); }
  long MenuCount() {
    return std::count_if(CodeWindowBar().begin(), CodeWindowBar().end(),
                         [](const auto& c) { return c->Caption() == kMenuCaption; });
  }

  // Clicks a top item or a sub item by its caption, as the user does.
  void Click(const std::string& caption) {
    for (const auto& c : TopItems()) {
      if (c->Caption() == caption) return c->Execute();
    }
    SubItems().Item(caption).Execute();
  }

  std::string StorePath() const { return temp_ + "/TrevaloU.ini"; }
  Lines Code(const std::string& name) const { return ed_.Lines(name); }
  long CursorLine() {
    long sl, sc, el, ec;
    ed_.vbe.ActiveCodePane().GetSelection(sl, sc, el, ec);
    return sl;
  }

  testing::TestEditor ed_;
  std::string temp_;
  ScopedEnv tmpdir_;
  ScopedEnv home_;
  VBIDEAddIn addin_;
};

// ---- the menu ----

TEST_F(AddinTest, ConnectionPutsTheMenuFirstInTheCodeWindowBar) {
  const std::vector<std::pair<std::string, int>> top = {
      {"オートインデント", 119}, {"アンドゥ", 128},         {"定型コメント", 162},
      {"コンパクション", 35},    {"リストの作成", 498},     {"一括エキスポート", 331},
      {"複数インポート", 524},   {"すべて閉じる", 410},     {"オプション", 502},
      {"Trevaloのヘルプ", 49}};
  const std::vector<std::pair<std::string, int>> sub_items = {
      {"全て実行", 119},       {"１行目の処理", 193},   {"２行目以降の処理", 194},
      {"コメントの削除", 290}, {"コメントの移動", 450}, {"コメントのインデント", 315},
      {"１行１変数", 11},      {"AS句を揃える", 163},   {"「：」の禁止", 214},
      {"空白行の削除", 143}};
  const long before = CodeWindowBar().Count();
  Connect();
  EXPECT_TRUE(ed_.ui.messages.empty());
  ASSERT_EQ(CodeWindowBar().Count(), before + 1);
  const CommandBarControl& menu = CodeWindowBar().Item(1);
  EXPECT_EQ(menu.Caption(), "Trevalo");
  EXPECT_EQ(menu.Type(), kControlPopup);
  EXPECT_EQ(CodeWindowBar().Item(2).Caption(), "切り取り(&T)");  // the editor's own items follow

  ASSERT_EQ(TopItems().Count(), 10);
  for (long i = 1; i <= 10; ++i) {
    SCOPED_TRACE(i);
    const CommandBarControl& item = TopItems().Item(i);
    EXPECT_EQ(item.Caption(), top[i - 1].first);
    if (i == 1) {  // the pop-up holding the formatting commands has no face or style
      EXPECT_EQ(item.Type(), kControlPopup);
      EXPECT_THROW(item.FaceId(), EditorError);
    } else {
      EXPECT_EQ(item.Type(), kControlButton);
      EXPECT_EQ(item.FaceId(), top[i - 1].second);
      EXPECT_EQ(item.Style(), 11);
    }
  }
  ASSERT_EQ(SubItems().Count(), 10);
  for (long i = 1; i <= 10; ++i) {
    SCOPED_TRACE(i);
    const CommandBarControl& sub = SubItems().Item(i);
    EXPECT_EQ(sub.Caption(), sub_items[i - 1].first);
    EXPECT_EQ(sub.Type(), kControlButton);
    EXPECT_EQ(sub.FaceId(), sub_items[i - 1].second);
    EXPECT_EQ(sub.Style(), 0);  // no style is set on the sub items
  }
}

TEST_F(AddinTest, ConnectionDeletesOneLeftOverMenu) {
  CodeWindowBar().Add(kControlButton, 1).SetCaption("Trevalo");
  CodeWindowBar().Item(1).SetFaceId(1);
  CommandBarControl& second = CodeWindowBar().Add(kControlButton);
  second.SetCaption("Trevalo");
  second.SetFaceId(2);
  Connect();
  // The first left-over went; the second stays at the end of the bar.
  EXPECT_EQ(MenuCount(), 2);
  EXPECT_EQ(CodeWindowBar().Item(1).Type(), kControlPopup);
  const CommandBarControl& last = CodeWindowBar().Item(CodeWindowBar().Count());
  EXPECT_EQ(last.Caption(), "Trevalo");
  EXPECT_EQ(last.FaceId(), 2);

  // Connecting again replaces the menu instead of adding a second one.
  Connect();
  EXPECT_EQ(MenuCount(), 2);
  EXPECT_EQ(CodeWindowBar().Item(1).Type(), kControlPopup);
}

TEST_F(AddinTest, MissingInstallFolderShowsTheMessageAndBuildsNoMenu) {
  CodeWindowBar().Add(kControlButton, 1).SetCaption("Trevalo");  // from an earlier connection
  const long editor_items = CodeWindowBar().Count() - 1;
  ScopedEnv no_home("TREVALO_HOME", "");
  Connect();
  EXPECT_EQ(ed_.ui.messages,
            Lines{"trevalo.iniが見つかりません。Trevaloをアンロードしてインストールしなおしてください"});
  EXPECT_EQ(MenuCount(), 0);
  EXPECT_EQ(CodeWindowBar().Count(), editor_items);
  // The add-in stays connected; disconnecting finds no menu and does nothing.
  addin_.AddinInstance_OnDisconnection();
  EXPECT_EQ(CodeWindowBar().Count(), editor_items);
}

TEST_F(AddinTest, InstallFolderWithoutSettingsFileStillGetsTheMenu) {
  const std::string empty = ed_.dir + "/empty";
  fs::create_directory(empty);
  ScopedEnv home("TREVALO_HOME", empty.c_str());
  Connect();
  EXPECT_TRUE(ed_.ui.messages.empty());
  EXPECT_EQ(MenuCount(), 1);
  EXPECT_EQ(qv_IniPath, empty + "/trevalo.ini");
}

TEST_F(AddinTest, DisconnectionRemovesTheMenuAndLeavesTheRestAlone) {
  Connect();
  const long with_menu = CodeWindowBar().Count();
  addin_.AddinInstance_OnDisconnection();
  EXPECT_EQ(MenuCount(), 0);
  EXPECT_EQ(CodeWindowBar().Count(), with_menu - 1);
  addin_.AddinInstance_OnDisconnection();  // the menu is already gone
  EXPECT_EQ(CodeWindowBar().Count(), with_menu - 1);
  EXPECT_TRUE(ed_.ui.messages.empty());
}

TEST_F(AddinTest, ConnectionWithoutAnEditorFailsCleanly) {
  VBIDEAddIn fresh;
  EXPECT_THROW(fresh.AddinInstance_OnConnection(nullptr), EditorError);
  EXPECT_THROW(fresh.AddinInstance_OnDisconnection(), EditorError);
}

TEST_F(AddinTest, LiveObjectsAreCounted) {
  const long before = LiveAddInObjects();
  {
    VBIDEAddIn a, b;
    EXPECT_EQ(LiveAddInObjects(), before + 2);
  }
  EXPECT_EQ(LiveAddInObjects(), before);
}

// The items that open a window or run a file operation reach their command:
// each leaves its own mark (a form shown, a dialog asked, a closing message,
// closed windows).
TEST_F(AddinTest, TopItemsReachTheirCommands) {
  Connect();
  ed_.AddModule("Module1", {"Sub Main()", "End Sub"});
  std::vector<std::string> shown;
  ed_.ui.on_modal = [&](ModalWindow& w) { shown.push_back(forms::AsForm(w).Caption()); };

  Click("オプション");
  Click("リストの作成");
  EXPECT_EQ(shown, (Lines{"Trevaloのオプション", "プロジェクト情報の表示"}));

  Click("複数インポート");  // the dialog is cancelled: nothing else happens
  EXPECT_EQ(ed_.ui.dialog_calls.size(), 1u);
  EXPECT_TRUE(ed_.ui.messages.empty());

  Click("一括エキスポート");
  ASSERT_EQ(ed_.ui.messages.size(), 1u);
  EXPECT_TRUE(ed_.ui.messages[0].ends_with("に保存終了しました(~_~)")) << ed_.ui.messages[0];

  ASSERT_FALSE(ed_.vbe.Windows().empty());
  Click("すべて閉じる");
  EXPECT_TRUE(ed_.vbe.Windows().empty());

  ed_.Activate("Module1");
  Click("コンパクション");
  ASSERT_EQ(ed_.ui.messages.size(), 2u);
  EXPECT_EQ(ed_.ui.messages[1], "終了しました(^^ゞ");

  ed_.Activate("Module1");
  Click("オートインデント");  // the pop-up's own click does nothing
  EXPECT_EQ(ed_.ui.messages.size(), 2u);
}

TEST_F(AddinTest, HelpOpensTheTopicBesideTheSettingsFile) {
  Connect();
  Click("Trevaloのヘルプ");
  EXPECT_EQ(ed_.ui.help_calls, Lines{ed_.dir + "/trevalohelp.chm tqhelpmain.htm"});
}

// The page the help command opens tells what every menu item does, and
// needs nothing from outside to show.
TEST(HelpPage, CoversEveryMenuItemAndStandsAlone) {
  const std::string page = files::ReadBytes(std::string(TREVALO_SOURCE_DIR) + "/data/" + kHelpTopic);
  for (const MenuItem& item : kTopItems) EXPECT_NE(page.find(item.caption), std::string::npos) << item.caption;
  for (const MenuItem& item : kSubItems) EXPECT_NE(page.find(item.caption), std::string::npos) << item.caption;
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  for (const char* external : {"src=", "http:", "https:", "@import", "url("}) {
    EXPECT_EQ(page.find(external), std::string::npos) << external;
  }
}

// ---- the formatting commands ----

// Every sub item runs its own pass: the click gives what the pass alone
// gives on a copy of the same code.
TEST_F(AddinTest, EachSubItemRunsItsPass) {
  struct Case {
    const char* caption;
    FormattingPass pass;
  };
  const Case cases[] = {
      {"全て実行", qv_RunAll},
      {"１行目の処理", qv_BreakFirstLine},
      {"２行目以降の処理", qv_BreakOtherLines},
      {"コメントの削除", qv_DeleteComments},
      {"コメントの移動", qv_MoveComments},
      {"コメントのインデント", qv_IndentCommentLines},
      {"１行１変数", qv_OneVarPerDim},
      {"AS句を揃える", qv_AlignAs},
      {"「：」の禁止", qv_SplitStatements},
      {"空白行の削除", qv_DeleteBlankLines},
  };
  Lines settings = kAllOn;
  std::replace(settings.begin(), settings.end(), std::string("chkCM_del=False"),
               std::string("chkCM_del=True"));
  ed_.WriteSettings(settings);
  Connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const std::string clicked = std::string("Clicked") + std::to_string(&c - cases);
    const std::string direct = std::string("Direct") + std::to_string(&c - cases);
    ed_.AddModule(clicked, kModule);
    ed_.AddModule(direct, kModule);
    ed_.Activate(direct, kCursor);
    c.pass(direct, kCursor);
    ed_.Activate(clicked, kCursor);
    Click(c.caption);
    EXPECT_NE(Code(clicked), kModule) << "the pass should have work in the fixture";
    EXPECT_EQ(Code(clicked), Code(direct));
  }
  EXPECT_TRUE(ed_.ui.messages.empty());
}

TEST_F(AddinTest, RunAllRunsTheTenPassesInTheirOrderAndUndoRestoresEveryByte) {
  Connect();
  ed_.AddModule("Module1", kModule);
  ed_.AddModule("InOrder", kModule);
  ed_.AddModule("Reversed", kModule);

  ed_.Activate("Module1", kCursor);
  Click("全て実行");
  const Lines after = Code("Module1");
  EXPECT_EQ(after, (Lines{
                       "Option Explicit",
                       "Private total As Double",
                       "' 集計する",
                       "Sub Summarize(ByVal rows As Long, _",
                       "              ByVal factor As Double, _",
                       "              Optional ByVal note As String = \"\")",
                       "    Dim i    As Long",
                       "    Dim name As String",
                       "    ' 合計値",
                       "    Dim 合計   As Double",
                       "    If rows > 0 Then",
                       "        x = 1",
                       "        y = 2",
                       "        For i = 1 To rows",
                       "            ' 足していく",
                       "            合計 = 合計 + i * factor + Len(note) + Len(name) + rows * 2 + _",
                       "            factor / 3",
                       "        Next",
                       "    End If",
                       "End Sub",
                   }));

  ed_.Activate("InOrder", kCursor);
  for (FormattingPass pass : kRunAllOrder) pass("InOrder", kCursor);
  EXPECT_EQ(after, Code("InOrder"));

  // The order matters: the same passes the other way round give other code.
  ed_.Activate("Reversed", kCursor);
  for (int i = 9; i >= 0; --i) kRunAllOrder[i]("Reversed", kCursor);
  EXPECT_NE(after, Code("Reversed"));

  // One snapshot, taken before the first pass, undoes all ten, also though
  // the procedure's line count changed.
  ed_.Activate("Module1", kCursor);
  ASSERT_NE(after.size(), kModule.size());
  Click("アンドゥ");
  EXPECT_EQ(Code("Module1"), kModule);
  EXPECT_EQ(CursorLine(), 3);  // the procedure's first line: the blank line above its comment
  long sl, sc, el, ec;
  ed_.vbe.ActiveCodePane().GetSelection(sl, sc, el, ec);
  EXPECT_EQ(sc, 1);
  EXPECT_TRUE(ed_.ui.messages.empty());
}

TEST_F(AddinTest, UndoReturnsToTheStateBeforeTheLastCommand) {
  Connect();
  ed_.AddModule("Module1", kModule);
  ed_.Activate("Module1", kCursor);
  Click("「：」の禁止");
  const Lines after_first = Code("Module1");
  ASSERT_NE(after_first, kModule);
  Click("空白行の削除");
  ASSERT_NE(Code("Module1"), after_first);
  Click("アンドゥ");
  EXPECT_EQ(Code("Module1"), after_first);
  // No redo: undoing again puts the same saved lines back.
  Click("アンドゥ");
  EXPECT_EQ(Code("Module1"), after_first);
  EXPECT_TRUE(ed_.ui.messages.empty());
}

TEST_F(AddinTest, UndoReplacesEditsMadeAfterTheCommand) {
  Connect();
  ed_.AddModule("Module1", kModule);
  ed_.Activate("Module1", kCursor);
  Click("全て実行");
  CodeModule& module = ed_.project->VBComponents().Item("Module1").CodeModule();
  module.ReplaceLine(12, "        x = 100  ' 手で直した");
  module.InsertLines(13, "        z = 3");
  module.DeleteLines(8);
  ed_.Activate("Module1", 10);
  Click("アンドゥ");
  EXPECT_EQ(Code("Module1"), kModule);
}

TEST_F(AddinTest, UndoWithoutASnapshotShowsTheMessageAndChangesNothing) {
  Connect();
  ed_.AddModule("Module1", {"Sub A()", "a = 1", "End Sub", "Sub B()", "b = 2", "End Sub"});
  ed_.Activate("Module1", 2);
  Click("空白行の削除");  // a snapshot of A only
  ed_.Activate("Module1", 5);
  Click("アンドゥ");
  EXPECT_EQ(ed_.ui.messages, Lines{"アンドウするデータはありません"});

  // A new connection empties the store: A's snapshot is gone too.
  Connect();
  ed_.ui.messages.clear();
  ed_.Activate("Module1", 2);
  Click("アンドゥ");
  EXPECT_EQ(ed_.ui.messages, Lines{"アンドウするデータはありません"});
  EXPECT_EQ(Code("Module1"), (Lines{"Sub A()", "a = 1", "End Sub", "Sub B()", "b = 2", "End Sub"}));
  EXPECT_EQ(files::ReadBytes(StorePath()), "");
}

TEST_F(AddinTest, PropertyGetAndLetOfOneNameAreUndoneApart) {
  Connect();
  const Lines code = {"Private v As Long",
                      "Property Get Value() As Long",
                      "Value = v",
                      "End Property",
                      "Property Let Value(ByVal x As Long)",
                      "v = x: x = 0",
                      "End Property"};
  ed_.AddModule("Class1", code, kClassModule);
  ed_.Activate("Class1", 3);
  Click("全て実行");
  ed_.Activate("Class1", 6);
  Click("全て実行");
  const Lines formatted = Code("Class1");
  ASSERT_EQ(formatted,
            (Lines{"Private v As Long", "Property Get Value() As Long", "    Value = v", "End Property",
                   "Property Let Value(ByVal x As Long)", "    v = x", "    x = 0", "End Property"}));
  EXPECT_EQ(profile::ReadSection(StorePath(), "Project1Class1Value3").entries,
            (Lines{"key_0=\"Property Get Value() As Long", "key_1=\"Value = v", "key_2=\"End Property"}));
  EXPECT_EQ(profile::ReadSection(StorePath(), "Project1Class1Value1").entries,
            (Lines{"key_0=\"Property Let Value(ByVal x As Long)", "key_1=\"v = x: x = 0",
                   "key_2=\"End Property"}));

  ed_.Activate("Class1", 3);
  Click("アンドゥ");  // the Get comes back; the Let stays formatted
  EXPECT_EQ(Code("Class1"), (Lines{"Private v As Long", "Property Get Value() As Long", "Value = v",
                                   "End Property", "Property Let Value(ByVal x As Long)", "    v = x",
                                   "    x = 0", "End Property"}));
  ed_.Activate("Class1", 6);
  Click("アンドゥ");
  EXPECT_EQ(Code("Class1"), code);
}

TEST_F(AddinTest, TemplateCommentTakesNoSnapshot) {
  Connect();
  ed_.AddModule("Module1", {"Sub Main()", "a = 1", "End Sub"});
  ed_.Activate("Module1", 2);
  Click("定型コメント");
  EXPECT_EQ(Code("Module1"), (Lines{"Sub Main()", "''概要：", "a = 1", "End Sub"}));
  Click("アンドゥ");
  EXPECT_EQ(ed_.ui.messages, Lines{"アンドウするデータはありません"});
  EXPECT_EQ(Code("Module1"), (Lines{"Sub Main()", "''概要：", "a = 1", "End Sub"}));

  // Undo puts back what the last formatting command saved, without the
  // comment inserted after it.
  ed_.ui.messages.clear();
  Click("空白行の削除");
  Click("定型コメント");
  Click("アンドゥ");
  EXPECT_EQ(Code("Module1"), (Lines{"Sub Main()", "''概要：", "a = 1", "End Sub"}));
  EXPECT_TRUE(ed_.ui.messages.empty());
}

TEST_F(AddinTest, DeclarationsSectionIsLeftAlone) {
  Connect();
  ed_.AddModule("Module1", kModule);
  ed_.Activate("Module1", 2);  // "Private total As Double"
  Click("全て実行");
  Click("定型コメント");
  Click("アンドゥ");
  EXPECT_EQ(Code("Module1"), kModule);
  EXPECT_EQ(files::ReadBytes(StorePath()), "");
  EXPECT_TRUE(ed_.ui.messages.empty());
}

// A snapshot far beyond the 32000 characters of a fixed read buffer comes
// back whole: nothing of the procedure may be lost to undo.
TEST_F(AddinTest, SnapshotBeyondTheReadBufferIsUndoneWhole) {
  Connect();
  Lines code = {"Sub Long()"};
  for (int i = 0; i < 600; ++i) {
    code.push_back(i % 10 == 0 ? "" : "    s = s & \"行" + std::to_string(i) + "：" + std::string(40, 'x') + "\"   ");
  }
  code.push_back("End Sub");
  ed_.AddModule("Module1", code);
  ed_.Activate("Module1", 2);
  Click("空白行の削除");
  ASSERT_EQ(Code("Module1").size(), code.size() - 60);
  ASSERT_GT(fs::file_size(StorePath()), 32000u);
  Click("アンドゥ");
  EXPECT_EQ(Code("Module1"), code);
  EXPECT_TRUE(ed_.ui.messages.empty());
}

}  // namespace
}  // namespace trevalo
