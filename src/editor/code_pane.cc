// Code panes and windows.
#include "editor/code_pane.h"

#include "editor/code_module.h"
#include "editor/editor_error.h"
#include "editor/vb_component.h"
#include "editor/vbe.h"

namespace trevalo {

// Open does nothing when the window is already open, so the editor is told about a window only
// when it actually opens.
void Window::Open() {
  if (open_) return;
  open_ = true;
  vbe_->WindowOpened(this);
}

// Close mirrors Open: a window that is not open returns without telling the editor anything.
void Window::Close() {
  if (!open_) return;
  open_ = false;
  vbe_->WindowClosed(this);
}

// A window linked to a pane builds its caption from the current project and component names on
// every call. The stored caption is used only when no pane is set.
std::string Window::Caption() const {
  if (pane_) {
    const VBComponent& c = pane_->CodeModule().Parent();
    return c.Collection().Parent().Name() + " - " + c.Name() + " (コード)";
  }
  return caption_;
}

CodePane::CodePane(trevalo::CodeModule* module, VBE* vbe)
    : module_(module), window_(vbe, Window::Kind::kCodeWindow, "") {
  // Links the member window back to this pane, so its Caption comes from the module's component
  // rather than from the empty stored caption.
  window_.pane_ = this;
}

void CodePane::GetSelection(long& start_line, long& start_column, long& end_line,
                            long& end_column) const {
  start_line = sl_;
  start_column = sc_;
  end_line = el_;
  end_column = ec_;
}

void CodePane::SetSelection(long start_line, long start_column, long end_line,
                            long end_column) {
  long max_line = std::max(1L, module_->CountOfLines());
  // Columns are checked only against 1, not against line length. For example, in a 10-line module,
  // (3,5,12,1) throws because 12 exceeds 10.
  if (start_line < 1 || end_line < start_line || end_line > max_line || start_column < 1 ||
      end_column < 1) {
    throw EditorError("SetSelection: " + std::to_string(start_line) + "," +
                      std::to_string(start_column) + " to " + std::to_string(end_line) + "," +
                      std::to_string(end_column) + " is outside the module " +
                      module_->Parent().Name());
  }
  // The fields are written only after every check passes, so a throw leaves the previous selection
  // as it was.
  sl_ = start_line;
  sc_ = start_column;
  el_ = end_line;
  ec_ = end_column;
}

}  // namespace trevalo
