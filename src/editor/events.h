// The editor's event sources for command-bar controls. A source bound to a
// control passes each click of that control to its sink; only the sinks keep
// the sources alive.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace trevalo {

class CommandBarControl;
class VBE;

class CommandBarEvents {
 public:
  using ClickHandler =
      std::function<void(CommandBarControl& control, bool& handled, bool& cancel_default)>;
  explicit CommandBarEvents(long control_id) : control_id_(control_id) {}
  long ControlId() const { return control_id_; }
  void OnClick(ClickHandler h) { handler_ = std::move(h); }
  void Fire(CommandBarControl& control, bool& handled, bool& cancel_default) {
    if (handler_) handler_(control, handled, cancel_default);
  }

 private:
  long control_id_;
  ClickHandler handler_;
};

class Events {
 public:
  // The event source of `control`. Throws EditorError for a deleted control.
  std::shared_ptr<trevalo::CommandBarEvents> CommandBarEvents(CommandBarControl& control);
  // Passes a click to every live source bound to the control.
  void Click(CommandBarControl& control);

 private:
  std::vector<std::weak_ptr<trevalo::CommandBarEvents>> sources_;
};

}  // namespace trevalo
