// How the list builders go through the project: the components of the active
// pane's project, and the procedures of one component in line order.
#pragma once

#include <functional>

namespace trevalo {

class VBComponent;
class VBComponents;

// The components of the project that the active code pane belongs to. Throws
// EditorError without an active code pane.
VBComponents& ComponentsOfActivePane();

// Calls `visit` once per procedure of `component`, in line order, with
// ModuleProcInfo describing that procedure. A line that the locator places
// in no procedure is passed over, so a procedure it cannot locate (the second
// of two of one name and kind) is left out without ending the walk.
void ForEachProcedure(const VBComponent& component, const std::function<void()>& visit);

}  // namespace trevalo
