// Event sources of command-bar controls.
#include "editor/events.h"

#include <algorithm>

#include "editor/command_bars.h"

namespace trevalo {

std::shared_ptr<trevalo::CommandBarEvents> Events::CommandBarEvents(CommandBarControl& control) {
  auto source = std::make_shared<trevalo::CommandBarEvents>(control.Id());
  sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                [](const auto& w) { return w.expired(); }),
                 sources_.end());
  sources_.push_back(source);
  return source;
}

void Events::Click(CommandBarControl& control) {
  // Take the live sources first: a handler may bind or drop sources.
  std::vector<std::shared_ptr<trevalo::CommandBarEvents>> live;
  for (const auto& w : sources_) {
    if (auto s = w.lock(); s && s->ControlId() == control.Id()) live.push_back(s);
  }
  for (auto& s : live) {
    bool handled = false, cancel = false;
    s->Fire(control, handled, cancel);
  }
}

}  // namespace trevalo
