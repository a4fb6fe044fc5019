// One fuzz input through import, every pass, undo and export.
#include "fuzz/format_fuzz.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "addin/commands.h"
#include "editor/editor_error.h"
#include "formatter/meaning_check.h"
#include "platform/env.h"
#include "platform/text.h"
#include "testing/format_harness.h"
#include "testing/render_check.h"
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
    env::Set("TMPDIR", editor.dir);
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

// Where two texts first differ, with a little of each from there.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const std::size_t from = i < 40 ? 0 : i - 40;
  return "at byte " + std::to_string(i) + ": [" + a.substr(from, 80) + "] instead of [" +
         b.substr(from, 80) + "]";
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// True when an Attribute line hidden in the code stands anywhere but where
// the editor writes a procedure's attributes: directly after that
// procedure's declaration. The editor keeps such a line only while the line
// it follows stands; delete that line (as undo does before it puts the lines
// back) and it goes where its procedure's attributes go, or with the
// procedure it names when there is none.
bool AttributeOutOfPlace(const CodeModule& m) {
  const auto& lines = m.StoredLines();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    for (const HiddenLine& h : lines[k].hidden_after) {
      // "Attribute Name.VB_..." is a procedure's attribute; anything else
      // hidden in the code is kept only in place.
      const std::string t = text::Trim(h.text);
      const std::size_t dot = t.find('.');
      if (!SameName(t.substr(0, 10), "Attribute ") || dot == std::string::npos || dot < 10 ||
          !SameName(t.substr(dot + 1, 3), "VB_")) {
        return true;
      }
      const std::string name = text::Trim(t.substr(10, dot - 10));
      bool in_place = false;
      for (const ProcedureBlock& p : m.Procedures()) {
        std::size_t end = static_cast<std::size_t>(p.body) - 1;
        while (end + 1 < lines.size() && text::Continues(lines[end].text)) ++end;
        in_place = in_place || (end == k && SameName(p.name, name));
      }
      if (!in_place) return true;
    }
  }
  return false;
}

bool MixedLineEnds(const CodeModule& m) {
  for (const StoredLine& l : m.StoredLines()) {
    if (!l.eol.empty() && l.eol != m.DefaultEol()) return true;
  }
  return false;
}

std::string WithLfEnds(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      out += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      out += bytes[i];
    }
  }
  return out;
}

// True when `a` and `b` differ, beyond their line endings if `mixed`.
bool DiffersBeyondLineEnds(const std::string& a, const std::string& b, bool mixed) {
  return mixed ? WithLfEnds(a) != WithLfEnds(b) : a != b;
}

}  // namespace

namespace {

// One input with the editor's rendering switched as given. `as_written`
// holds the code lines as the file has them (from the run without
// rendering), for the rendering's meaning check.
void RunInput(World& w, const std::uint8_t* data, const std::string& input, RenderMode mode,
              std::vector<std::string>& as_written) {
  w.editor.vbe.SetRendering(mode);
  // Without rendering the module is stored byte for byte; with it, as the
  // editor renders it, which must mean the same and render to itself.
  std::string bytes = input;
  std::vector<std::string> original;
  try {
    Loaded c(w, input);
    original = testing::CodeLines(c->CodeModule());
    const std::string exported = c->ExportText();
    if (mode == RenderMode::kNone) {
      as_written = original;
      if (exported != input) {
        Fault("import and export without change gave other bytes " + FirstDifference(exported, input));
      }
    } else {
      if (const auto changed = testing::RenderingChangedMeaning(as_written, original)) {
        Fault("the rendering changed the code: " + *changed);
      }
      bytes = exported;
    }
  } catch (const EditorError& e) {
    if (std::string(e.what()).empty()) Fault("import refused the file without a message");
    return;
  }
  if (mode == RenderMode::kVbe) {
    Loaded again(w, bytes);
    const std::string twice = again->ExportText();
    if (twice != bytes) Fault("the rendering is not stable " + FirstDifference(twice, bytes));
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
    const bool mixed = MixedLineEnds(m);
    const bool attribute_out_of_place = AttributeOutOfPlace(m);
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
      // The undo store keeps the text of lines, not their line endings: a
      // file that mixes them gets the file's own ending on the lines put back.
      const std::string exported = c->ExportText();
      if (!attribute_out_of_place && DiffersBeyondLineEnds(exported, bytes, mixed)) {
        Fault("undo gave back the lines but the file changed " + FirstDifference(exported, bytes));
      }
    }
  }
}

}  // namespace

int FormatOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  World& w = TheWorld();
  w.editor.ui.messages.clear();
  w.editor.WriteSettings(SettingsFrom(data, w));
  const std::string input(reinterpret_cast<const char*>(data) + 4, size - 4);
  // Every input runs with the rendering off, then on.
  std::vector<std::string> as_written;
  RunInput(w, data, input, RenderMode::kNone, as_written);
  if (!as_written.empty()) RunInput(w, data, input, RenderMode::kVbe, as_written);
  return 0;
}

}  // namespace trevalo::fuzz
