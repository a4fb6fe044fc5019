// The recording of what the VBA editor did to small probe snippets (kept in
// the shared data beside the checkout) run through our editor: every probe
// matches, except where the README names a deliberate difference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "testing/json_lite.h"
#include "testing/test_editor.h"

namespace trevalo {
namespace {

const char* kProbeFile = TREVALO_SOURCE_DIR "/../shared/vbe-probes/probes.json";

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// Probes whose recorded output we do not give, and why. A line of such a
// probe must still either match, or differ from the recording only in letter
// case (names spelled by the project or a host library), or be kept exactly
// as written (a literal the editor would round or read through its window).
const std::map<std::string, std::string>& DeliberateDifferences() {
  static const std::map<std::string, std::string> m = {
      {"n-float-pi17", "a literal the editor would round is kept"},
      {"n-suffix-double", "a literal the editor would round is kept"},
      {"d-year-0022", "a date with a year under 100 is kept"},
      {"g-casing-first-use", "project-wide name casing is not done"},
      {"k-casing-user", "project-wide name casing is not done"},
      {"r-undeclared-casing", "project-wide name casing is not done"},
      {"p-member-chain", "project-wide name casing (a lower-case item in the recording's project)"},
      {"p-named-args", "host library names keep their spelling (Excel's Buttons)"},
  };
  return m;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The probe's lines stored by the editor, where the probe put them.
std::vector<std::string> Stored(const testing::Json& probe) {
  testing::TestEditor editor;
  editor.vbe.SetRendering(RenderMode::kVbe);
  std::vector<std::string> input;
  for (const auto& l : probe["input"].array) input.push_back(l.string);
  const bool body = probe["scope"].string == "body";
  std::vector<std::string> lines;
  if (body) lines.push_back("Sub zqprobe()");
  lines.insert(lines.end(), input.begin(), input.end());
  if (body) lines.push_back("End Sub");
  const int type = probe["module"].string == "class" ? kClassModule : kStdModule;
  editor.AddModule("Probe", lines, type);
  std::vector<std::string> out = editor.Lines("Probe");
  if (body) out = std::vector<std::string>(out.begin() + 1, out.end() - 1);
  return out;
}

TEST(VbeProbesTest, RecordedRenderingsMatch) {
  if (!std::filesystem::exists(kProbeFile)) {
    if (InCi()) FAIL() << "the probe recording is missing: " << kProbeFile;
    GTEST_SKIP() << "the probe recording is not beside this checkout: " << kProbeFile;
  }
  const testing::Json doc = testing::ParseJson(files::ReadBytes(kProbeFile));
  int matched = 0;
  int deliberate = 0;
  for (const testing::Json& probe : doc["rendering"].array) {
    const std::string id = probe["id"].string;
    const std::vector<std::string> got = Stored(probe);
    std::vector<std::string> want;
    for (const auto& l : probe["output"].array) want.push_back(l.string);
    if (got == want) {
      ++matched;
      continue;
    }
    const auto reason = DeliberateDifferences().find(id);
    if (reason == DeliberateDifferences().end()) {
      std::string detail;
      for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        detail += "\n  got  [" + (i < got.size() ? got[i] : "") + "]\n  want [" +
                  (i < want.size() ? want[i] : "") + "]";
      }
      ADD_FAILURE() << "probe " << id << detail;
      continue;
    }
    ++deliberate;
    ASSERT_EQ(got.size(), want.size()) << id;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const std::string& in = probe["input"].array[i].string;
      EXPECT_TRUE(got[i] == want[i] || Lower(got[i]) == Lower(want[i]) || got[i] == in)
          << id << " (" << reason->second << "): [" << got[i] << "] against [" << want[i] << "]";
    }
  }
  std::printf("probes: %d match, %d deliberate differences, of %zu\n", matched, deliberate,
              doc["rendering"].array.size());
}

}  // namespace
}  // namespace trevalo
