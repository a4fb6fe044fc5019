#include "cli/format_rounds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "addin/commands.h"
#include "editor/code_module.h"
#include "editor/editor_error.h"
#include "editor/vbe.h"
#include "formatter/locator.h"
#include "module_generator.h"
#include "platform/files.h"
#include "platform/text.h"
#include "settings/settings_file.h"
#include "testing/format_harness.h"
#include "testing/scoped_env.h"
#include "testing/test_editor.h"
#include "testing/vba_generator.h"

namespace trevalo::cli {
namespace {

namespace fs = std::filesystem;

const std::string kSource = TREVALO_SOURCE_DIR;

// The entries of `base` with `key` set to `value` (added first when missing).
std::vector<std::string> With(std::vector<std::string> base, const std::string& key,
                              const std::string& value) {
  std::erase_if(base, [&](const std::string& e) { return SplitEntry(e).key == key; });
  base.insert(base.begin(), key + "=" + value);
  return base;
}

// Settings that between them switch every pass on and off and take each
// option group's every choice.
std::vector<std::vector<std::string>> SettingsTable() {
  const std::vector<std::string> factory = testing::FactorySettings(kSource);
  const auto all_on = [&](const char* move, const char* indent, bool del, int columns) {
    return testing::AllOnSettings(factory, move, indent, del, columns);
  };
  return {
      factory,
      all_on("optCMon_up", "optCMoff_const", false, 80),
      all_on("optCMon_down", "optCMoff_up", false, 40),
      all_on("optCMon_up", "optCMoff_down", true, 60),
      With(With(all_on("optCMon_non", "optCMoff_up", false, 30), "optCRoth", "optCRoth_select"),
           "optCRprc1", "optCRprc1_oth"),
      With(all_on("optCMon_down", "optCMoff_down", false, 1), "optCRprc1", "optCRprc1_non"),
  };
}

// The module file formatted as `format` does, with or without leaving out
// the procedures known to change nothing; an error's text when it fails.
std::string Format(testing::TestEditor& e, const std::string& bytes, const std::string& where,
                   const std::vector<FormattingPass>& passes, bool skip) {
  VBComponent* c = nullptr;
  try {
    c = &e.project->VBComponents().LoadBytes(bytes, where, files::DirName(where));
  } catch (const EditorError& err) {
    return std::string("refused: ") + err.what();
  }
  e.vbe.SetActiveCodePane(&c->CodeModule().CodePane());
  std::string out;
  try {
    RoundOptions o;
    o.skip_settled = skip;
    FormatRounds(*c, passes, o);
    out = c->ExportText();
  } catch (const std::exception& err) {
    out = std::string("failed: ") + err.what();
  }
  e.project->VBComponents().Remove(*c);
  return out;
}

std::vector<std::vector<FormattingPass>> PassLists(bool single_passes) {
  std::vector<std::vector<FormattingPass>> lists = {{qv_RunAll},
                                                    {qv_InsertTemplateComment, qv_RunAll}};
  if (single_passes) {
    for (const testing::NamedPass& p : testing::SinglePasses()) lists.push_back({p.pass});
  }
  return lists;
}

// The template comment's stamp takes the minute; a slow run (the sanitizer
// build) crosses minutes between the two formats, so the clock stands still.
constexpr const char* kFixedTime = "1700000000";

// Every module with every settings and pass list: leaving the settled
// procedures out must give the very bytes of clicking on all of them.
void ExpectSameWithAndWithoutSkipping(
    const std::vector<std::pair<std::string, std::string>>& modules, bool single_passes) {
  testing::ScopedEnv fixed_time("SOURCE_DATE_EPOCH", kFixedTime);
  testing::TestEditor e;
  const auto settings = SettingsTable();
  for (std::size_t s = 0; s < settings.size(); ++s) {
    e.WriteSettings(settings[s]);
    for (const auto& passes : PassLists(single_passes)) {
      for (const auto& [where, bytes] : modules) {
        const std::string all = Format(e, bytes, where, passes, false);
        const std::string skipped = Format(e, bytes, where, passes, true);
        ASSERT_EQ(all, skipped) << where << " with settings " << s << ", " << passes.size()
                                << " passes";
      }
    }
  }
}

std::string Utf8ToFile(const std::string& utf8) {
  // The generated files are written as the editor writes them.
  bench::GeneratedModule m{"", utf8, 0};
  return bench::FileBytes(m);
}

TEST(FormatRoundsTest, SkippingChangesNoResultOnTheExampleAndTheFuzzCorpus) {
  std::vector<std::pair<std::string, std::string>> modules;
  for (const char* f : {"Budget.bas", "Invoice.cls", "frmEntry.frm"}) {
    const std::string path = kSource + "/examples/Budget/" + f;
    modules.emplace_back(path, files::ReadBytes(path));
  }
  // A corpus file is four bytes of settings for the fuzz target, then the
  // module file.
  for (const auto& entry : fs::directory_iterator(kSource + "/fuzz/corpus")) {
    const std::string bytes = files::ReadBytes(entry.path().string());
    if (bytes.size() > 4) {
      modules.emplace_back(kSource + "/fuzz/corpus/" + entry.path().filename().string(),
                           bytes.substr(4));
    }
  }
  ASSERT_GT(modules.size(), 10u);
  ExpectSameWithAndWithoutSkipping(modules, true);
}

TEST(FormatRoundsTest, SkippingChangesNoResultOnGeneratedModules) {
  std::vector<std::pair<std::string, std::string>> modules;
  for (unsigned seed : {1000u, 7u, 99u}) {
    const bench::GeneratedModule m = bench::GenerateModule("Gen", 1000, seed);
    modules.emplace_back(kSource + "/Gen.bas", bench::FileBytes(m));
  }
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    modules.emplace_back(kSource + "/Rand.bas",
                         Utf8ToFile(testing::GenerateModuleFile(seed, "Rand")));
  }
  ExpectSameWithAndWithoutSkipping(modules, false);

  // The benchmark's own settings files, as written.
  testing::ScopedEnv fixed_time("SOURCE_DATE_EPOCH", kFixedTime);
  testing::TestEditor e;
  for (const std::string& ini :
       {bench::FactorySettings(kSource), bench::AllOptionsSettings(kSource)}) {
    files::WriteAtomic(e.dir + "/trevalo.ini", ini);
    for (const auto& [where, bytes] : modules) {
      ASSERT_EQ(Format(e, bytes, where, {qv_RunAll}, false),
                Format(e, bytes, where, {qv_RunAll}, true))
          << where;
    }
  }
}

// Modules whose procedures read across their bounds: comments and statements
// carried over an End line, lone underscores, comment lines first and last,
// two procedures of one name, code right at the module's first and last line.
TEST(FormatRoundsTest, SkippingChangesNoResultAcrossProcedureBounds) {
  const std::string long_line =
      "    x = aaaaaaaaaa + bbbbbbbbbb + cccccccccc + dddddddddd + eeeeeeeeee + ffffffffff + "
      "gggggggggg + hhhhhhhhhh";
  const std::vector<std::vector<std::string>> codes = {
      {"Sub A()", long_line, "End Sub ' note _", "goes on", "Sub B()", "' top", "x = 1 ' c",
       "End Sub"},
      {"Dim m As Long, n As Long _", "", "Sub A()", "If x Then", long_line, "End If",
       "End Sub", "'first of B", "   ' second", "Sub B()", "  y = 2: z = 3", "End Sub",
       "' after the end _", "still comment"},
      {"Sub A()", "Retry _", "  : x = 1", long_line, "End Sub", "Sub B() _", "", "Dim a, b",
       "End Sub"},
      {"Sub A()", "x = 1 ' c", long_line, "End Sub", "Sub A()", "' same name", "x = 2 ' d",
       "End Sub", "Sub C()", long_line, "End Sub"},
      {"Sub A()", "  x = 1 _", "    + 2", "End Sub _", "", "Sub B()", "Rem r _", "x", long_line,
       "End Sub"},
      {"Function F(a, b, c) ' f", "F = a: Exit Function", "End Function", "Property Get P()",
       "' p", long_line, "End Property", "Property Let P(v)", "' q", "End Property",
       "' tail _", "_"},
  };
  std::vector<std::pair<std::string, std::string>> modules;
  for (const auto& code : codes) {
    std::string utf8 = "Attribute VB_Name = \"Edge\"\r\n";
    for (const std::string& l : code) utf8 += l + "\r\n";
    modules.emplace_back(kSource + "/Edge.bas", Utf8ToFile(utf8));
  }
  ExpectSameWithAndWithoutSkipping(modules, true);
}

// A test pass whose rounds are known: in its procedure, "'countdown N" with N
// above 0 becomes "'countdown N-1", and "'grow N" the same with one line more
// below it, moving every procedure below down. Such a procedure changes for N
// rounds.
void Countdown(const std::string& name, long line) {
  if (!qv_ModuleProcInfo(name, line)) return;
  CodeModule& m = ModuleInActiveProject(name);
  for (long l = ModuleProcInfo.FirstLine; l <= ModuleProcInfo.LastLine; ++l) {
    const std::string text = m.Line(l);
    for (const std::string marker : {"'countdown ", "'grow "}) {
      if (!text::StartsWith(text, marker)) continue;
      const long n = text::LeadingNumber(text.substr(marker.size()));
      if (n <= 0) continue;
      m.ReplaceLine(l, marker + std::to_string(n - 1));
      if (marker == "'grow ") m.InsertLines(l + 1, "'grown");
      return;
    }
  }
}

std::map<std::string, int> g_clicks;  // procedure name -> clicks

void CountClick(const std::string& name, long line) {
  int kind = 0;
  ++g_clicks[ModuleInActiveProject(name).ProcOfLine(line, kind)];
}

std::map<std::string, int> Clicks(const std::vector<std::string>& code, bool skip) {
  testing::TestEditor e;
  e.WriteSettings({"chkOTnullRow=False"});
  VBComponent& c = e.AddModule("Counted", code);
  g_clicks.clear();
  RoundOptions o;
  o.skip_settled = skip;
  FormatRounds(c, {CountClick, Countdown}, o);
  return g_clicks;
}

TEST(FormatRoundsTest, OnlyProceduresWhoseLinesOrSurroundingsChangedAreClickedAgain) {
  // A changes for three rounds, growing each time, far from B; C changes once.
  const std::vector<std::string> far = {
      "Sub A()", "'grow 3", "x = 1", "x = 2", "x = 3", "End Sub",
      "Sub B()", "y = 1", "End Sub",
      "Sub C()", "z = 1", "z = 2", "'countdown 1", "End Sub"};
  // Without skipping every procedure is clicked in each of the four rounds
  // (the last one finds nothing to change).
  EXPECT_EQ(Clicks(far, false), (std::map<std::string, int>{{"A", 4}, {"B", 4}, {"C", 4}}));
  // With it: A until a round proves it settled, B once although it moved
  // down every round, C once more after its change.
  EXPECT_EQ(Clicks(far, true), (std::map<std::string, int>{{"A", 4}, {"B", 1}, {"C", 2}}));

  // A's change right above B's first line: B reads it, so B is clicked again
  // after every round that changed it.
  const std::vector<std::string> near = {
      "Sub A()", "x = 1", "x = 2", "'countdown 3", "End Sub",
      "Sub B()", "y = 1", "End Sub",
      "Sub C()", "z = 1", "z = 2", "'countdown 1", "End Sub"};
  EXPECT_EQ(Clicks(near, true), (std::map<std::string, int>{{"A", 4}, {"B", 3}, {"C", 2}}));
}

}  // namespace
}  // namespace trevalo::cli
