// The editor's root object.
#include "editor/vbe.h"

#include <algorithm>

#include "editor/editor_error.h"

namespace trevalo {

// Each thread's pointer starts out null.
thread_local VBE* qv_VBE = nullptr;

std::string HostApplicationName() { return "Trevalo"; }

VBE::VBE() {
  // The code window's right-click menu as the editor ships it.
  auto bar = std::make_unique<CommandBar>(this, "Code Window");
  for (const char* caption : {"切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "すべて選択(&L)",
                              "定義(&D)", "クイック ヒント(&Q)"}) {
    bar->Controls().Add(kControlButton).SetCaption(caption);
  }
  // Keys are stored in lower case because CommandBars lowers the name it is asked for before the
  // lookup; a key with a capital letter could never be found.
  bars_.emplace("code window", std::move(bar));
  bars_.emplace("menu bar", std::make_unique<CommandBar>(this, "Menu Bar"));
}

VBE::~VBE() {
  // The pointer is cleared only when it names this editor, so destroying a second editor leaves a
  // live one reachable.
  if (qv_VBE == this) qv_VBE = nullptr;
}

VBProject& VBE::AddProject(const std::string& name, const std::string& file_name) {
  projects_.push_back(std::make_unique<VBProject>(this, name, file_name));
  // The first project added becomes the active one, and later additions do not take its place.
  if (!active_project_) active_project_ = projects_.back().get();
  return *projects_.back();
}

VBProject& VBE::ActiveVBProject() const {
  if (!active_project_) throw EditorError("there is no active project");
  return *active_project_;
}

CodePane& VBE::ActiveCodePane() const {
  if (!active_pane_) throw EditorError("there is no active code pane");
  return *active_pane_;
}

void VBE::SetActiveCodePane(CodePane* pane) {
  active_pane_ = pane;
  if (pane) {
    pane->Window().Open();
    // The active project follows the pane, going up from the module to its component, the
    // collection and the project.
    active_project_ = &pane->CodeModule().Parent().Collection().Parent();
  }
}

// A copy is returned, so closing windows while looping over the result does not disturb the loop.
std::vector<Window*> VBE::Windows() const { return open_windows_; }

CommandBar& VBE::CommandBars(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = bars_.find(key);
  if (it == bars_.end()) throw EditorError("no command bar \"" + name + "\"");
  return *it->second;
}

void VBE::WindowOpened(Window* w) { open_windows_.push_back(w); }

void VBE::WindowClosed(Window* w) {
  open_windows_.erase(std::remove(open_windows_.begin(), open_windows_.end(), w),
                      open_windows_.end());
  // A pane whose window has closed stops being the active one.
  if (active_pane_ && &active_pane_->Window() == w) active_pane_ = nullptr;
}

void VBE::ComponentRemoved(VBComponent* c) {
  CodePane& pane = c->CodeModule().CodePane();
  pane.Window().Close();
  // The active pane is cleared here as well, whatever Close itself does.
  if (active_pane_ == &pane) active_pane_ = nullptr;
}

}  // namespace trevalo
