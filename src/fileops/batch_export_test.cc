/*
 * Tests of the batch export command and of the helper that cuts a path at its last separator. The
 * fixture sets the time zone to UTC and SOURCE_DATE_EPOCH to kDay1, so each export goes to the
 * dated folder Tmp20010202 beside the document in ed_.dir. The tests check that each component is
 * written with the extension of its type, and that a second export on the same day replaces the
 * folder's contents. They also check that links, in the folder or in its place, are removed
 * without touching their targets. A failed export must leave everything as it was, and a document
 * name without a separator exports to the root.
 */
#include <gtest/gtest.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <map>

#include "editor/editor_error.h"
#include "fileops/file_operations.h"
#include "fileops/test_support.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/files.h"
#include "testing/process.h"
#include "testing/test_editor.h"
#include "testing/test_files.h"

namespace trevalo {
namespace {

namespace fs = std::filesystem;
using fileops::testing::FileNames;
using fileops::testing::kDay1;
using fileops::testing::kDay2;
using fileops::testing::ScopedEnv;

// The cases pin the edges: a file directly under the root and a bare name both give an empty
// parent, an empty path gives an empty parent, and "dir/" gives "dir". Multibyte names cut
// correctly because the '/' byte never occurs inside a UTF-8 multibyte character.
TEST(ParentFolderTest, CutsAtTheLastSeparator) {
  const struct {
    const char* path;
    const char* parent;
  } cases[] = {
      {"/work/Book1.xls", "/work"}, {"a/b/c.xls", "a/b"}, {"/Book1.xls", ""},
      {"Book1.xls", ""},            {"", ""},             {"dir/", "dir"},
      {"/作業/ブック.xls", "/作業"},
  };
  for (const auto& c : cases) EXPECT_EQ(qv_ParentFolder(c.path), c.parent) << c.path;
}

// tz_ and epoch_ are declared before ed_, so both variables are set before the TestEditor is built
// and are held for the whole test.
class BatchExportTest : public ::testing::Test {
 protected:
  BatchExportTest() : tz_("TZ", "UTC0"), epoch_("SOURCE_DATE_EPOCH", std::to_string(kDay1)) {}

  // The dated folder the export is expected to use, beside the document: Folder("20010202") gives
  // ed_.dir + "/Tmp20010202".
  std::string Folder(const char* date) const { return ed_.dir + "/Tmp" + date; }

  ScopedEnv tz_;
  ScopedEnv epoch_;
  testing::TestEditor ed_;
};

// Covers one component of each kind the export knows, including a form whose binary data must be
// written next to its .frm file.
TEST_F(BatchExportTest, WritesEveryComponentWithTheExtensionOfItsType) {
  auto& comps = ed_.project->VBComponents();
  ed_.AddModule("Module1", {"Sub Main()", "    MsgBox \"日本\"", "End Sub"});
  ed_.AddModule("Class1", {"Public Value As Long"}, kClassModule);
  ed_.AddModule("Sheet1", {"Private Sub Worksheet_Activate()", "End Sub"}, kDocument);
  ed_.AddModule("Designer1", {"' designer"}, kActiveXDesigner);
  fs::create_directory(ed_.dir + "/src");
  // The explicit length of 9 keeps the leading NUL and the following bytes; building from the bare
  // literal would stop at the first NUL and give an empty string.
  const std::string frx("\x00\x01\xff\r\nblob", 9);
  fileops::testing::ImportForm(comps, ed_.dir + "/src", "UserForm1", frx,
                               {"Private Sub UserForm_Click()", "End Sub"});

  qv_BatchExport();

  const std::string folder = Folder("20010202");
  // The expected names are in name order, not in the order the components were added, and the
  // designer's extension is spelled "Dsr".
  EXPECT_EQ(FileNames(folder),
            (std::vector<std::string>{"Class1.cls", "Designer1.Dsr", "Module1.bas", "Sheet1.cls",
                                      "UserForm1.frm", "UserForm1.frx"}));
  const struct {
    const char* component;
    const char* file;
  } written[] = {{"Module1", "Module1.bas"},     {"Class1", "Class1.cls"},
                 {"Sheet1", "Sheet1.cls"},       {"Designer1", "Designer1.Dsr"},
                 {"UserForm1", "UserForm1.frm"}};
  // Each file must hold exactly the bytes the component's own ExportText gives.
  for (const auto& w : written) {
    EXPECT_EQ(files::ReadBytes(folder + "/" + w.file), comps.Item(w.component).ExportText())
        << w.file;
  }
  EXPECT_EQ(files::ReadBytes(folder + "/UserForm1.frx"), frx);
  // The .frm file must refer to its data file by name at offset 0000, so the pair can be imported
  // again from the folder.
  EXPECT_NE(files::ReadBytes(folder + "/UserForm1.frm").find("\"UserForm1.frx\":0000"),
            std::string::npos);
  // Exactly one message box, naming the folder that was written.
  EXPECT_EQ(ed_.ui.messages, std::vector<std::string>{folder + "に保存終了しました(~_~)"});
}

// The first export makes the day-1 folder; everything in it afterwards must be replaced by the
// second export on the same day.
TEST_F(BatchExportTest, SameDayEmptiesTheFolderAndAnotherDayMakesANewOne) {
  ed_.AddModule("Module1", {"Sub A()", "End Sub"});
  ed_.AddModule("Module2", {"Sub B()", "End Sub"});
  qv_BatchExport();
  const std::string day1 = Folder("20010202");
  ASSERT_EQ(FileNames(day1), (std::vector<std::string>{"Module1.bas", "Module2.bas"}));

  // Leftovers of all kinds in the dated folder; links point outside it.
  const std::string outside = ed_.dir + "/outside";
  fs::create_directory(outside);
  files::WriteAtomic(outside + "/keep.txt", "keep");
  files::WriteAtomic(day1 + "/notes.txt", "old");
  // Links only where they work (not under Wine: kWineLinks).
  const bool links = !trevalo::testing::RunningUnderWine();
  if (links) {
    ASSERT_TRUE(trevalo::testing::MakeSymlink(outside + "/keep.txt", day1 + "/file_link") &&
                trevalo::testing::MakeSymlink(outside, day1 + "/folder_link"))
        << trevalo::testing::kNoSymlinks;
  }
  // With Module2 gone, a folder that was only added to would still hold Module2.bas; the next
  // check catches that.
  ed_.project->VBComponents().Remove(ed_.project->VBComponents().Item("Module2"));

  qv_BatchExport();
  // notes.txt, the links and the file of the removed module are all gone.
  EXPECT_EQ(FileNames(day1), std::vector<std::string>{"Module1.bas"});
  if (links) {
    // symlink_status looks at the link itself, so a dangling link left behind would still count as
    // present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(day1 + "/file_link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(day1 + "/folder_link")));
  }
  // The file the link pointed to must survive the clearing.
  EXPECT_EQ(files::ReadBytes(outside + "/keep.txt"), "keep");

  // Moving the epoch to kDay2 gives the folder Tmp20010203; the day-1 folder must keep its file
  // untouched.
  ScopedEnv next_day("SOURCE_DATE_EPOCH", std::to_string(kDay2));
  qv_BatchExport();
  EXPECT_EQ(FileNames(Folder("20010203")), std::vector<std::string>{"Module1.bas"});
  EXPECT_EQ(FileNames(day1), std::vector<std::string>{"Module1.bas"});
  EXPECT_EQ(ed_.ui.messages.back(), Folder("20010203") + "に保存終了しました(~_~)");
}

// The dated folder's place is taken by a link to another folder holding a file of the same kind
// the export writes.
TEST_F(BatchExportTest, ALinkInTheFolderPlaceIsReplacedAndItsTargetLeftAlone) {
  ed_.AddModule("Module1", {"Sub A()", "End Sub"});
  const std::string elsewhere = ed_.dir + "/elsewhere";
  fs::create_directory(elsewhere);
  files::WriteAtomic(elsewhere + "/precious.bas", "mine");
  if (trevalo::testing::RunningUnderWine()) GTEST_SKIP() << trevalo::testing::kWineLinks;
  // ASSERT rather than EXPECT, since without the link the rest of the test checks nothing.
  ASSERT_TRUE(trevalo::testing::MakeSymlink(elsewhere, Folder("20010202")))
      << trevalo::testing::kNoSymlinks;

  qv_BatchExport();

  // The link has been replaced by a real folder, not followed into its target.
  EXPECT_FALSE(fs::is_symlink(Folder("20010202")));
  EXPECT_EQ(FileNames(Folder("20010202")), std::vector<std::string>{"Module1.bas"});
  // The link's target keeps its file with its old bytes.
  EXPECT_EQ(FileNames(elsewhere), std::vector<std::string>{"precious.bas"});
  EXPECT_EQ(files::ReadBytes(elsewhere + "/precious.bas"), "mine");
}

// Every file below `folder` with its bytes, paths relative to it.
std::map<std::string, std::string> Tree(const std::string& folder) {
  // Keys are paths relative to `folder`, so two trees compare equal only when every regular file,
  // nested ones included, has the same path and bytes.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) {
      out[fs::relative(e.path(), folder).string()] = files::ReadBytes(e.path().string());
    }
  }
  return out;
}

// When the export cannot be done, the dated folder stays exactly as it was:
// a folder inside it (never deleted), a component of no known type, a
// character a file cannot hold. No message box then, and nothing left over
// beside it.
TEST_F(BatchExportTest, AFailedExportChangesNothing) {
  // The first export succeeds and makes the folder with Module1.bas; notes.txt and Module2 are
  // then added, so any export that got through would change the folder.
  auto& comps = ed_.project->VBComponents();
  ed_.AddModule("Module1", {"Sub A()", "End Sub"});
  qv_BatchExport();
  const std::string folder = Folder("20010202");
  files::WriteAtomic(folder + "/notes.txt", "old");
  ed_.AddModule("Module2", {"Sub B()", "End Sub"});
  // Cleared so the check inside the loop sees only messages from the failing exports.
  ed_.ui.messages.clear();

  // arrange brings in one cause of failure and tidy takes it away again, so each case fails only
  // on its own cause.
  const struct {
    const char* label;
    std::function<void()> arrange, tidy;
    std::string message;  // part of the error
  } cases[] = {
      {"a folder inside",
       [&] {
         fs::create_directories(folder + "/sub");
         files::WriteAtomic(folder + "/sub/inner.txt", "inner");
       },
       [&] { fs::remove_all(folder + "/sub"); },
       folder + " holds the folder sub, which is never deleted"},
      {"a component of unknown type", [&] { ed_.AddModule("Odd1", {}, 7); },
       [&] { comps.Remove(comps.Item("Odd1")); },
       "cannot export Odd1: component type 7 has no file extension"},
      {"a character the file cannot hold",
       [&] {
         VBComponent& c = ed_.AddModule("Narrow", {"Sub A()", "End Sub"});
         c.SetFileEncoding({Encoding::Kind::kLegacy, 932, false});
         // The inserted emoji is a character the component's legacy file encoding cannot hold.
         c.CodeModule().InsertLines(2, "' \U0001F600");
       },
       [&] { comps.Remove(comps.Item("Narrow")); }, folder + "/Narrow.bas: line 3: character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.arrange();
    // Snapshots taken after arranging, so what the failed export must leave alone includes the
    // case's own additions.
    const auto before = Tree(folder);
    const auto beside = FileNames(ed_.dir);
    try {
      qv_BatchExport();
      // ADD_FAILURE does not end the test, so the loop goes on and tidy still runs for this case.
      ADD_FAILURE() << "expected an error";
    } catch (const EditorError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(Tree(folder), before);
    // Nothing may be added beside the dated folder either.
    EXPECT_EQ(FileNames(ed_.dir), beside);
    std::vector<std::string> hidden;
    // The export's working folders beside the target have names starting with ".", so any such
    // entry means a working folder was left behind.
    for (const auto& e : fs::directory_iterator(ed_.dir)) {
      if (e.path().filename().string().starts_with(".")) hidden.push_back(e.path().string());
    }
    EXPECT_EQ(hidden, std::vector<std::string>{}) << "a folder was left beside the export";
    EXPECT_TRUE(ed_.ui.messages.empty());
    // Removes the cause before the next case, so the final export can succeed.
    c.tidy();
  }

  // With the cause gone, the export goes through and replaces the folder.
  qv_BatchExport();
  // notes.txt is gone, and the file of Module2, added after the first export, is now present.
  EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"Module1.bas", "Module2.bas"}));
}

// A document without a separator in its name exports to a dated folder at
// the root. The date is far off, and moved on while a folder of that day
// exists, so that no real folder is disturbed.
TEST_F(BatchExportTest, AFileNameWithoutSeparatorExportsAtTheRoot) {
  // far_day keeps the variable set for the test; the loop below then moves it on by one day (86400
  // seconds) at a time.
  ScopedEnv far_day("SOURCE_DATE_EPOCH", "3692854800");
  std::string folder;
  for (long long epoch = 3692854800LL;; epoch += 86400) {
    env::Set("SOURCE_DATE_EPOCH", std::to_string(epoch));
    folder = "/Tmp" + clock::DateStamp(clock::Now());
    // symlink_status, so a dangling link at the root also counts as taken and the next day is
    // tried.
    if (!fs::exists(fs::symlink_status(folder))) break;
  }
  // With no separator the parent folder is empty, so the dated folder becomes "/Tmp" plus the
  // date.
  ed_.project->SetFileName("Book1.xls");
  ed_.AddModule("Module1", {"Sub A()", "End Sub"});

#ifdef _WIN32
  // Mode 2 asks for write access.
  const bool root_writable = ::_access("/", 2) == 0;
#else
  const bool root_writable = ::access("/", W_OK) == 0;
#endif
  // Without write access at the root, the export must throw and show no message.
  if (!root_writable) {
    EXPECT_THROW(qv_BatchExport(), EditorError);
    EXPECT_TRUE(ed_.ui.messages.empty());
    return;
  }
  qv_BatchExport();
  const std::vector<std::string> written = FileNames(folder);
  // The folder is removed before the checks, with an error code so a failed removal does not
  // throw.
  std::error_code ec;
  fs::remove_all(folder, ec);
  EXPECT_EQ(written, std::vector<std::string>{"Module1.bas"});
  EXPECT_EQ(ed_.ui.messages, std::vector<std::string>{folder + "に保存終了しました(~_~)"});
}

}  // namespace
}  // namespace trevalo
