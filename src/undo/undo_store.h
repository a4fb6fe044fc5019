// One level of undo per procedure: a snapshot of the procedure under the
// cursor in "TrevaloU.ini" in the user's temporary folder, put back on demand.
#pragma once

#include <string>

namespace trevalo {

inline constexpr const char* kUndoStoreName = "TrevaloU.ini";
inline constexpr const char* kMsgNoUndoData = "アンドウするデータはありません";

// The user's temporary folder, ending in "/".
std::string qv_TempFolder();

// Snapshot of the procedure at the active pane's cursor (nothing outside a procedure).
void qv_SaveUndo();
// Puts the snapshot back in place of the procedure's current lines.
void qv_Undo();
// Leaves an empty store behind.
void qv_ResetUndoStore();

}  // namespace trevalo
