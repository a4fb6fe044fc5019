// The Ui in force and the recording Ui.
#include "platform/ui.h"

namespace trevalo {

// Per thread: each worker of a parallel `format` prints through its own Ui.
namespace {
RecordingUi& DefaultUi() {
  thread_local RecordingUi ui;
  return ui;
}
thread_local Ui* g_ui = nullptr;
}  // namespace

Ui& CurrentUi() { return g_ui ? *g_ui : DefaultUi(); }
void SetUi(Ui* ui) { g_ui = ui; }

// A window that the driving code leaves open is closed by its frame: a modal
// call always returns with the window closed, as it does in the editor.
void RecordingUi::RunModal(ModalWindow& window) {
  if (on_modal) on_modal(window);
  if (!window.Closed()) window.CloseByFrame();
}

}  // namespace trevalo
