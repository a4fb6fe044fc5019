// Command bars and controls.
#include "editor/command_bars.h"

#include <algorithm>

#include "editor/editor_error.h"
#include "editor/vbe.h"

namespace trevalo {

// Only a pop-up gets its own unnamed sub-bar, which shares the parent's editor. For a button,
// popup_ stays null, so CommandBar() throws.
CommandBarControl::CommandBarControl(trevalo::CommandBar* parent, int type, long id)
    : parent_(parent), type_(type), id_(id) {
  if (type == kControlPopup) {
    popup_ = std::make_unique<trevalo::CommandBar>(&parent->VBE(), "");
  }
}

// Style and FaceId, read or set, throw for a pop-up, so only buttons carry them.
int CommandBarControl::Style() const {
  if (type_ == kControlPopup) throw EditorError("a pop-up control has no Style");
  return style_;
}

void CommandBarControl::SetStyle(int style) {
  if (type_ == kControlPopup) throw EditorError("a pop-up control has no Style");
  style_ = style;
}

int CommandBarControl::FaceId() const {
  if (type_ == kControlPopup) throw EditorError("a pop-up control has no FaceId");
  return face_;
}

void CommandBarControl::SetFaceId(int face) {
  if (type_ == kControlPopup) throw EditorError("a pop-up control has no FaceId");
  face_ = face;
}

trevalo::CommandBar& CommandBarControl::CommandBar() {
  if (!popup_) throw EditorError("the button \"" + caption_ + "\" holds no command bar");
  return *popup_;
}

const trevalo::CommandBar& CommandBarControl::CommandBar() const {
  if (!popup_) throw EditorError("the button \"" + caption_ + "\" holds no command bar");
  return *popup_;
}

// Remove erases the unique_ptr that owns this control, destroying it and any sub-bar, so nothing
// may touch this control after the call.
void CommandBarControl::Delete() { parent_->Controls().Remove(this); }

void CommandBarControl::Execute() { parent_->VBE().Events().Click(*this); }

CommandBarControl& CommandBarControls::Add(int type, long before) {
  if (type != kControlButton && type != kControlPopup) {
    throw EditorError("Controls.Add: unknown control type " + std::to_string(type));
  }
  // The valid range is 0 to Count()+1, and Count()+1 also appends. With 3 controls, before=2
  // inserts at offset 1 and the new control becomes second.
  if (before < 0 || before > Count() + 1) {
    throw EditorError("Controls.Add: position " + std::to_string(before) + " is out of range");
  }
  auto c = std::make_unique<CommandBarControl>(bar_, type, bar_->VBE().NextControlId());
  auto pos = before == 0 ? items_.end() : items_.begin() + (before - 1);
  // The returned reference stays valid when the vector grows, because each control lives behind
  // its own unique_ptr.
  return **items_.insert(pos, std::move(c));
}

// Indexes are 1-based, so Item(1) is items_[0].
CommandBarControl& CommandBarControls::Item(long index) const {
  if (index < 1 || index > Count()) {
    throw EditorError("Controls: no control at index " + std::to_string(index));
  }
  return *items_[index - 1];
}

// This is a linear scan with exact comparison, so when captions repeat, the earliest control wins.
CommandBarControl& CommandBarControls::Item(std::string_view caption) const {
  for (const auto& c : items_) {
    if (c->Caption() == caption) return *c;
  }
  throw EditorError("Controls: no control \"" + std::string(caption) + "\"");
}

void CommandBarControls::Remove(const CommandBarControl* c) {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [&](const auto& p) { return p.get() == c; });
  // A pointer that is not in the list is ignored.
  if (it != items_.end()) items_.erase(it);
}

// The controls collection keeps this bar's pointer so Add can reach the editor for new ids and
// pop-up sub-bars.
CommandBar::CommandBar(trevalo::VBE* vbe, std::string name)
    : vbe_(vbe), name_(std::move(name)), controls_(this) {}

}  // namespace trevalo
