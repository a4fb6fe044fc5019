// Three tables of the list window: the components, the components with their
// properties, and the procedures with their declarations.
#pragma once

#include <string>

#include "lists/list_table.h"

namespace trevalo {

// Scopes chosen in the list window: the procedure, the component or the
// project the cursor was in when the window opened.
enum ListScope : int {
  kScopeProcedure = 1,
  kScopeModule = 2,
  kScopeProject = 3,
};

// Every component of the active pane's project, under the heading "VbcName".
// Throws EditorError without an active code pane.
ListTable qv_ComponentList();

// One column: per listed component a row "Name (type)", then a row
// TAB, name, TAB, value per property. Scope 3 lists every component, any other
// scope only the component called `name`. Never fails: whatever cannot be
// read is left out, down to the heading row alone.
ListTable qv_ComponentPropertyList(const std::string& name, long line, int scope);

// ModuleName, ProcName, ProcType (the kind as a number) and TopCode (the
// declaration joined onto one line) of every procedure of the listed
// components (chosen as for the property list), in line order.
ListTable qv_ProcedureNameList(const std::string& name, long line, int scope);

// The text after " (" in a component's row of the property list.
std::string ComponentTypeText(int type);

}  // namespace trevalo
