// Command bars and their controls, as the add-in builds its menu on them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trevalo {

class CommandBar;
class VBE;

enum ControlType : int { kControlButton = 1, kControlPopup = 10 };

class CommandBarControl {
 public:
  CommandBarControl(trevalo::CommandBar* parent, int type, long id);

  int Type() const { return type_; }
  long Id() const { return id_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string c) { caption_ = std::move(c); }
  // Buttons have a style and a face; a pop-up rejects both (EditorError).
  int Style() const;
  void SetStyle(int style);
  int FaceId() const;
  void SetFaceId(int face);
  // The bar holding a pop-up's items; a button has none (EditorError).
  trevalo::CommandBar& CommandBar();
  const trevalo::CommandBar& CommandBar() const;
  // Removes the control (and what it holds) from its bar.
  void Delete();
  // Runs a click as the user would: every event source bound to this control
  // reaches its sink.
  void Execute();

  trevalo::CommandBar& Parent() const { return *parent_; }

 private:
  trevalo::CommandBar* parent_;
  int type_;
  long id_;
  std::string caption_;
  int style_ = 0;
  int face_ = 0;
  std::unique_ptr<trevalo::CommandBar> popup_;
};

class CommandBarControls {
 public:
  explicit CommandBarControls(trevalo::CommandBar* bar) : bar_(bar) {}
  // Adds a control of `type` before the 1-based position `before` (0 = at the
  // end). Throws EditorError for an unknown type or a position out of range.
  CommandBarControl& Add(int type = kControlButton, long before = 0);
  long Count() const { return static_cast<long>(items_.size()); }
  CommandBarControl& Item(long index) const;
  // The first control with this caption; throws EditorError when none.
  CommandBarControl& Item(std::string_view caption) const;

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  friend class CommandBarControl;
  void Remove(const CommandBarControl* c);
  trevalo::CommandBar* bar_;
  std::vector<std::unique_ptr<CommandBarControl>> items_;
};

class CommandBar {
 public:
  CommandBar(trevalo::VBE* vbe, std::string name);
  const std::string& Name() const { return name_; }
  CommandBarControls& Controls() { return controls_; }
  const CommandBarControls& Controls() const { return controls_; }
  trevalo::VBE& VBE() const { return *vbe_; }

 private:
  trevalo::VBE* vbe_;
  std::string name_;
  CommandBarControls controls_;
};

}  // namespace trevalo
