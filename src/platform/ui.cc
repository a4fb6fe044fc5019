// The Ui in force and the recording Ui.
#include "platform/ui.h"

namespace trevalo {

namespace {
RecordingUi& DefaultUi() {
  static RecordingUi ui;
  return ui;
}
Ui* g_ui = nullptr;
}  // namespace

Ui& CurrentUi() { return g_ui ? *g_ui : DefaultUi(); }
void SetUi(Ui* ui) { g_ui = ui; }

void RecordingUi::RunModal(forms::Form& form) {
  if (on_modal) on_modal(form);
}

}  // namespace trevalo
