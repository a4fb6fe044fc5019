// A small in-memory editor for tests: one project, modules made from text, a
// settings file of the test's own in a private folder, and a recording Ui.
// Its editor stores lines exactly as given (rendering off), since most tests
// check the literal output of a pass; a test of the rendering switches it on
// with `vbe.SetRendering(RenderMode::kVbe)`.
#pragma once

#include <string>
#include <vector>

#include "editor/vbe.h"
#include "platform/ui.h"

namespace trevalo::testing {

class TestEditor {
 public:
  // Sets qv_VBE, qv_IniPath (to a fresh folder's trevalo.ini, not yet
  // written) and the Ui to `ui` for the life of the object.
  TestEditor();
  ~TestEditor();
  TestEditor(const TestEditor&) = delete;
  TestEditor& operator=(const TestEditor&) = delete;

  // Adds a component whose code is `lines` and makes its pane active with the
  // cursor on line 1 when it is the first.
  VBComponent& AddModule(const std::string& name, const std::vector<std::string>& lines,
                         int type = kStdModule);
  // Makes the component's pane active with the cursor at `line`.
  void Activate(const std::string& name, long line = 1);
  // The component's code lines.
  std::vector<std::string> Lines(const std::string& name) const;

  // Writes the settings file with a "UserSection" (and a "DefaultSection"
  // when given). An empty user list writes no UserSection at all.
  void WriteSettings(const std::vector<std::string>& user,
                     const std::vector<std::string>& defaults = {});

  VBE vbe;
  VBProject* project = nullptr;
  RecordingUi ui;
  std::string dir;  // private folder of this test, ends without "/"
};

}  // namespace trevalo::testing
