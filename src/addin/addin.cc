// Connection and disconnection of the add-in.
#include "addin/addin.h"

#include <atomic>
#include <string>

#include "addin/commands.h"
#include "addin/menu_table.h"
#include "editor/editor_error.h"
#include "editor/vbe.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "settings/settings_file.h"
#include "undo/undo_store.h"

namespace trevalo {

namespace {

// Counts live VBIDEAddIn objects: the constructor raises it and the destructor lowers it. It is
// atomic, so construction or destruction on several threads keeps the count exact.
std::atomic<long> g_live{0};

// Appended to the install folder. When the folder is empty, the whole path equals this suffix,
// which the length check at the end of the connection detects.
constexpr const char* kIniFileSuffix = "/trevalo.ini";

// Runs one statement of a stretch where errors are ignored: a failing
// statement is skipped and the next one runs.
template <typename F>
void IgnoringErrors(F&& statement) {
  // Only std::exception and the classes derived from it are swallowed; any other throw still
  // leaves the stretch.
  try {
    statement();
  } catch (const std::exception&) {
  }
}

// An object reference that may be missing: a statement that uses a missing
// object fails like any other failing statement.
template <typename T>
T& Deref(T* p) {
  // Turns an earlier failed step, one that left its pointer null, into an ordinary error, so the
  // statement that depends on it is skipped too.
  if (!p) throw EditorError("object not set");
  return *p;
}

// The editor the add-in was connected to; a connection without one, or a
// disconnection before any connection, fails here instead of crashing.
VBE& Editor() {
  // Editor() is never wrapped in IgnoringErrors, so a null editor makes connection and
  // disconnection throw EditorError to their caller.
  if (!qv_VBE) throw EditorError("the add-in is not connected to an editor (no editor object)");
  return *qv_VBE;
}

using Handler = void (*)(CommandBarControl&, bool&, bool&);

// Handler i serves the control built for kTopItems[i] and is bound through the sink member at the
// same index in top_sinks.
constexpr Handler kTopHandlers[10] = {CntM01_Click, CntM02_Click, CntM03_Click, CntM04_Click,
                                      CntM05_Click, CntM06_Click, CntM07_Click, CntM08_Click,
                                      CntM09_Click, CntM10_Click};
constexpr Handler kSubHandlers[10] = {CntS01_Click, CntS02_Click, CntS03_Click, CntS04_Click,
                                      CntS05_Click, CntS06_Click, CntS07_Click, CntS08_Click,
                                      CntS09_Click, CntS10_Click};

}  // namespace

long LiveAddInObjects() { return g_live.load(); }

VBIDEAddIn::VBIDEAddIn() { ++g_live; }
VBIDEAddIn::~VBIDEAddIn() { --g_live; }

void VBIDEAddIn::AddinInstance_OnConnection(VBE* application, int, void*, void*) {
  // Stored before anything else, so Editor() and the commands reach this editor.
  qv_VBE = application;
  CommandBarControls& bar = Editor().CommandBars(kCodeWindowBar).Controls();

  // Deletes one earlier control with the menu caption, so reconnecting replaces the menu instead
  // of adding a second one; any further left-over stays.
  IgnoringErrors([&] { bar.Item(kMenuCaption).Delete(); });
  CommandBarControl* popup = nullptr;
  // Position 1 puts the menu first in the code window bar.
  IgnoringErrors([&] { popup = &bar.Add(kControlPopup, 1); });
  IgnoringErrors([&] { Deref(popup).SetCaption(kMenuCaption); });
  IgnoringErrors([&] { Deref(popup).SetStyle(2); });

  CommandBarControl* item[10] = {};
  for (int i = 0; i < 10; ++i) {
    IgnoringErrors([&] {
      // Item 0 is the pop-up that holds the ten sub items and the other nine are buttons. Setting
      // a face on the pop-up fails and is skipped.
      item[i] = &Deref(popup).CommandBar().Controls().Add(i == 0 ? kControlPopup : kControlButton);
    });
    IgnoringErrors([&] { Deref(item[i]).SetCaption(kTopItems[i].caption); });
    IgnoringErrors([&] { Deref(item[i]).SetStyle(11); });
    IgnoringErrors([&] { Deref(item[i]).SetFaceId(kTopItems[i].face_id); });
  }
  CommandBarControl* sub[10] = {};
  for (int i = 0; i < 10; ++i) {
    // Sub items are added with the default control type, and no style is set on them.
    IgnoringErrors([&] { sub[i] = &Deref(item[0]).CommandBar().Controls().Add(); });
    IgnoringErrors([&] { Deref(sub[i]).SetCaption(kSubItems[i].caption); });
    IgnoringErrors([&] { Deref(sub[i]).SetFaceId(kSubItems[i].face_id); });
  }

  std::shared_ptr<CommandBarEvents>* top_sinks[10] = {&CntM01, &CntM02, &CntM03, &CntM04,
                                                      &CntM05, &CntM06, &CntM07, &CntM08,
                                                      &CntM09, &CntM10};
  std::shared_ptr<CommandBarEvents>* sub_sinks[10] = {&CntS01, &CntS02, &CntS03, &CntS04,
                                                      &CntS05, &CntS06, &CntS07, &CntS08,
                                                      &CntS09, &CntS10};
  Events* events = nullptr;
  IgnoringErrors([&] { events = &Editor().Events(); });
  for (int i = 0; i < 10; ++i) {
    // The sink is stored in the add-in's member. A failure for one item leaves only that item's
    // sink unset and its click unbound.
    IgnoringErrors([&] {
      *top_sinks[i] = Deref(events).CommandBarEvents(Deref(item[i]));
      (*top_sinks[i])->OnClick(kTopHandlers[i]);
    });
  }
  for (int i = 0; i < 10; ++i) {
    IgnoringErrors([&] {
      *sub_sinks[i] = Deref(events).CommandBarEvents(Deref(sub[i]));
      (*sub_sinks[i])->OnClick(kSubHandlers[i]);
    });
  }

  // Each connection empties the undo store, so snapshots taken before it can no longer be undone.
  IgnoringErrors([] { qv_ResetUndoStore(); });
  IgnoringErrors([] { qv_IniPath = qv_InstallFolder() + kIniFileSuffix; });
  IgnoringErrors([&] {
    // Nothing but the file name: the registry named no install folder.
    if (text::Length(qv_IniPath) == text::Length(kIniFileSuffix)) {
      CurrentUi().MsgBox(kMsgIniNotFound);
      // The menu just built is removed again, leaving only the message.
      IgnoringErrors([&] { bar.Item(kMenuCaption).Delete(); });
    }
  });
}

void VBIDEAddIn::AddinInstance_OnDisconnection(int, void*) {
  CommandBarControls& bar = Editor().CommandBars(kCodeWindowBar).Controls();
  // A missing menu here is simply skipped, so disconnecting twice is harmless.
  IgnoringErrors([&] { bar.Item(kMenuCaption).Delete(); });
}

}  // namespace trevalo
