// The editor's root object: projects, the active pane, windows, command bars
// and events. `qv_VBE` is the add-in's reference to it for a connection.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/code_pane.h"
#include "editor/command_bars.h"
#include "editor/events.h"
#include "editor/vb_component.h"
#include "vba/render.h"

namespace trevalo {

class VBE {
 public:
  VBE();
  ~VBE();
  VBE(const VBE&) = delete;
  VBE& operator=(const VBE&) = delete;

  // Projects, in the order they were opened.
  const std::vector<std::unique_ptr<VBProject>>& VBProjects() const { return projects_; }
  VBProject& AddProject(const std::string& name, const std::string& file_name);

  // The project shown as active; throws EditorError when there is none.
  VBProject& ActiveVBProject() const;
  void SetActiveVBProject(VBProject* p) { active_project_ = p; }

  // The pane with the focus; throws EditorError when no code pane is active.
  CodePane& ActiveCodePane() const;
  bool HasActiveCodePane() const { return active_pane_ != nullptr; }
  // Opens the pane's window and gives it the focus (nullptr: no active pane).
  void SetActiveCodePane(CodePane* pane);

  // The open windows, in the order they were opened.
  std::vector<Window*> Windows() const;

  // A command bar by name ("Code Window" is the code window's right-click
  // menu); throws EditorError for an unknown bar.
  CommandBar& CommandBars(const std::string& name);
  trevalo::Events& Events() { return events_; }

  // Whether lines that enter a code module are stored as the editor renders
  // them (the default) or exactly as given.
  RenderMode Rendering() const { return rendering_; }
  void SetRendering(RenderMode mode) { rendering_ = mode; }

  // Called by the model itself.
  void WindowOpened(Window* w);
  void WindowClosed(Window* w);
  void ComponentRemoved(VBComponent* c);
  long NextControlId() { return ++control_ids_; }

 private:
  std::vector<std::unique_ptr<VBProject>> projects_;
  VBProject* active_project_ = nullptr;
  CodePane* active_pane_ = nullptr;
  std::vector<Window*> open_windows_;
  std::map<std::string, std::unique_ptr<CommandBar>> bars_;
  trevalo::Events events_;
  long control_ids_ = 0;
  RenderMode rendering_ = RenderMode::kVbe;
};

// The host application's name, shown by the locator's error report.
std::string HostApplicationName();

}  // namespace trevalo

namespace trevalo {
// The add-in's reference to the editor, set at connection. One per thread:
// `format -j` gives every worker thread an editor of its own.
extern thread_local VBE* qv_VBE;
}  // namespace trevalo
