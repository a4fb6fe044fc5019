// One fuzz input through import, every pass, undo and export.
#include "fuzz/format_fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "addin/commands.h"
#include "editor/editor_error.h"
#include "formatter/meaning_check.h"
#include "testing/format_harness.h"
#include "testing/test_editor.h"
#include "undo/undo_store.h"

namespace trevalo::fuzz {

namespace {

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "FAULT: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

struct World {
  World() {
    // The undo store goes to the temporary folder: keep it in ours.
    ::setenv("TMPDIR", editor.dir.c_str(), 1);
    for (const std::string& e : testing::FactorySettings(TREVALO_SOURCE_DIR)) {
      if (e.rfind("key_", 0) == 0) keywords.push_back(e);
    }
    if (keywords.empty()) Fault("the factory settings hold no keywords");
  }
  testing::TestEditor editor;
  std::vector<std::string> keywords;
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

// Settings from four bytes: every option group, including missing keys and
// values that are not numbers.
std::vector<std::string> SettingsFrom(const std::uint8_t* b, const World& w) {
  std::vector<std::string> s;
  auto add = [&](const std::string& key, const std::string& value) { s.push_back(key + "=" + value); };
  auto choose = [&](const char* key, int v, std::initializer_list<const char*> values) {
    const int n = static_cast<int>(values.size());
    if (v % (n + 1) < n) add(key, *(values.begin() + v % (n + 1)));  // the last choice: no key
  };
  choose("optCRprc1", b[0] & 3, {"optCRprc1_non", "optCRprc1_oth", "optCRprc1_hikisu"});
  choose("optCRoth", (b[0] >> 2) & 3, {"optCRoth_non", "optCRoth_select", "optCRoth_all"});
  choose("cboCR", b[0] >> 4,
         {"0", "1", "10", "20", "30", "35", "40", "50", "60", "70", "80", "100", "abc", "-5", "2000"});
  choose("chkCM_del", b[1] & 1, {"True"});
  if ((b[1] & 1) == 0 && (b[1] & 2)) add("chkCM_del", "False");
  choose("optCMon", (b[1] >> 2) & 3, {"optCMon_non", "optCMon_up", "optCMon_down"});
  choose("optCMoff", (b[1] >> 4) & 3, {"optCMoff_non", "optCMoff_up", "optCMoff_down"});
  if (((b[1] >> 4) & 3) == 3) add("optCMoff", "optCMoff_const");
  choose("cboCMoff_num", b[1] >> 6, {"0", "4", "-3"});
  const char* flags[] = {"chkCMtimestmp", "chkOTdim_cr", "chkOTdim_as", "chkOTsplit", "chkOTnullRow"};
  for (int i = 0; i < 5; ++i) add(flags[i], (b[2] >> i) & 1 ? "True" : "False");
  choose("cboOTind_num", b[2] >> 5, {"0", "1", "2", "4", "8", "-1", "zz"});
  choose("txtCMinsert", b[3] & 3, {"概要：", "", std::string(1100, 'x').c_str()});
  s.insert(s.end(), w.keywords.begin(), w.keywords.end());
  return s;
}

class Loaded {
 public:
  Loaded(World& w, const std::string& bytes) : w_(w) {
    c_ = &w.editor.project->VBComponents().LoadBytes(bytes, "Fuzz.bas", w.editor.dir);
    w.editor.vbe.SetActiveCodePane(&c_->CodeModule().CodePane());
  }
  ~Loaded() { w_.editor.project->VBComponents().Remove(*c_); }
  VBComponent& operator*() const { return *c_; }
  VBComponent* operator->() const { return c_; }

 private:
  World& w_;
  VBComponent* c_;
};

void Check(const std::optional<std::string>& fault) {
  if (fault) Fault(*fault);
}

// Export may refuse a character the file's encoding cannot hold (the
// template text in a single-byte file), with a clear error; nothing else.
void ExportOrRefuse(const VBComponent& c) {
  try {
    c.ExportText();
  } catch (const EditorError& e) {
    if (std::string(e.what()).find("cannot be written") == std::string::npos) {
      Fault(std::string("export failed: ") + e.what());
    }
  }
}

}  // namespace

int FormatOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  World& w = TheWorld();
  w.editor.ui.messages.clear();
  w.editor.WriteSettings(SettingsFrom(data, w));
  const std::string bytes(reinterpret_cast<const char*>(data) + 4, size - 4);

  // Import refuses what is not a module with a clear error.
  std::vector<std::string> original;
  try {
    Loaded c(w, bytes);
    original = testing::CodeLines(c->CodeModule());
    if (c->ExportText() != bytes) Fault("import and export without change gave other bytes");
  } catch (const EditorError& e) {
    if (std::string(e.what()).empty()) Fault("import refused the file without a message");
    return 0;
  }

  for (const testing::NamedPass& p : testing::SinglePasses()) {
    Loaded c(w, bytes);
    Check(testing::RunOnEveryProcedure(*c, {p}));
    ExportOrRefuse(*c);
  }
  {
    Loaded c(w, bytes);
    Check(testing::RunOnEveryProcedure(*c, testing::RunAllOrder()));
  }
  {
    Loaded c(w, bytes);
    Check(testing::RunAllOnEveryProcedure(*c));
    ExportOrRefuse(*c);
  }

  // One command clicked with its undo snapshot, then undone: the module must
  // come back as it was, to the byte.
  {
    Loaded c(w, bytes);
    CodeModule& m = c->CodeModule();
    const auto& procs = m.Procedures();
    if (!procs.empty()) {
      const long at = procs[(data[3] >> 2) % procs.size()].start;
      const auto& passes = testing::SinglePasses();
      const std::size_t choice = (data[3] >> 5) % (passes.size() + 1);
      m.CodePane().SetSelection(at, 1, at, 1);
      qv_SaveUndo();
      if (choice == passes.size()) {
        qv_RunAll(c->Name(), at);
      } else if (passes[choice].pass != qv_InsertTemplateComment) {
        passes[choice].pass(c->Name(), at);
      }
      qv_Undo();
      if (testing::CodeLines(m) != original) {
        Fault(std::string("undo did not give back the procedure after ") +
              (choice == passes.size() ? "run-all" : passes[choice].name));
      }
      if (c->ExportText() != bytes) Fault("undo gave back the lines but the file changed");
    }
  }
  return 0;
}

}  // namespace trevalo::fuzz
