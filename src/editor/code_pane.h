// Code panes and the windows that show them.
#pragma once

#include <algorithm>
#include <string>

namespace trevalo {

class CodeModule;
class CodePane;
class VBE;

class Window {
 public:
  enum class Kind { kCodeWindow, kDesigner };
  Window(VBE* vbe, Kind kind, std::string caption) : vbe_(vbe), kind_(kind), caption_(caption) {}

  Kind Type() const { return kind_; }
  // A code window's caption names its project and component.
  std::string Caption() const;
  void SetCaption(std::string c) { caption_ = std::move(c); }
  bool Visible() const { return open_; }
  // Opens the window (it then lists among the editor's windows).
  void Open();
  // Closes it; a closed window stays closed. Closing the window of the
  // active pane leaves the editor without an active pane.
  void Close();

 private:
  friend class CodePane;
  VBE* vbe_;
  CodePane* pane_ = nullptr;  // the pane a code window shows
  Kind kind_;
  std::string caption_;
  bool open_ = false;
};

class CodePane {
 public:
  CodePane(trevalo::CodeModule* module, VBE* vbe);

  trevalo::CodeModule& CodeModule() const { return *module_; }
  trevalo::Window& Window() { return window_; }

  void GetSelection(long& start_line, long& start_column, long& end_line,
                    long& end_column) const;
  // Throws EditorError when the lines or columns are out of range.
  void SetSelection(long start_line, long start_column, long end_line, long end_column);

 private:
  trevalo::CodeModule* module_;
  trevalo::Window window_;
  long sl_ = 1, sc_ = 1, el_ = 1, ec_ = 1;
};

}  // namespace trevalo
