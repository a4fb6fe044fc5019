// The component list, the component property list and the procedure list.
#include "lists/component_lists.h"

#include <algorithm>
#include <exception>

#include "editor/vbe.h"
#include "formatter/locator.h"
#include "lists/project_walk.h"
#include "platform/text.h"

namespace trevalo {

namespace {

// Only project scope lists every component. Procedure and module scope both keep just the
// component whose name matches exactly, so scope 1 covers the whole component.
bool Listed(const VBComponent& c, const std::string& name, int scope) {
  return scope == kScopeProject || c.Name() == name;
}

// The declaration statement from the record's BodyLine on, its continuation
// lines joined: each line trimmed, the underscore of a trailing " _" dropped
// and the blank kept. Never reads past the procedure's last line.
std::string DeclarationText(const CodeModule& module) {
  std::string text;
  // ModuleProcInfo is the shared record the procedure walk fills. Taking the smaller of LastLine
  // and the module's line count keeps Line() inside the module.
  const long last = std::min(ModuleProcInfo.LastLine, module.CountOfLines());
  for (long l = ModuleProcInfo.BodyLine; l <= last; ++l) {
    text += text::Trim(module.Line(l));
    // A line not ending in " _" ends the declaration. Only the underscore is popped, so "Sub
    // A(ByVal x _" followed by "As Long)" joins as "Sub A(ByVal x As Long)".
    if (!text::EndsWith(text, " _")) break;
    text.pop_back();
  }
  return text;
}

}  // namespace

// Each text ends with ")" because the caller appends it after " (". An unknown type shows its
// number, e.g. 7 gives "7)".
std::string ComponentTypeText(int type) {
  switch (type) {
    case kStdModule:
      return "Standard Module)";
    case kClassModule:
      return "Class Module)";
    case kMSForm:
      return "UserForm)";
    case kActiveXDesigner:
      return "Designer)";
    case kDocument:
      return "Document)";
    default:
      return std::to_string(type) + ")";
  }
}

ListTable qv_ComponentList() {
  ListTable table({"VbcName"});
  for (const auto& c : ComponentsOfActivePane()) table.AddRow({c->Name()});
  return table;
}

ListTable qv_ComponentPropertyList(const std::string& name, long line, int scope) {
  ListTable table({"VbcName\tPropertyName"});
  VBComponents* components = nullptr;
  // Without an active code pane the table keeps only its heading row.
  try {
    components = &ComponentsOfActivePane();
  } catch (const std::exception&) {
    return table;
  }
  for (const auto& c : *components) {
    if (!Listed(*c, name, scope)) continue;
    table.AddRow({c->Name() + " (" + ComponentTypeText(c->Type())});
    std::vector<Property> properties;
    // A component whose properties cannot be read still keeps its own name row.
    try {
      properties = c->Properties();
    } catch (const std::exception&) {
      continue;
    }
    for (const auto& p : properties) table.AddRow({"\t" + p.Name + "\t" + p.Value});
  }
  return table;
}

ListTable qv_ProcedureNameList(const std::string& name, long line, int scope) {
  ListTable table({"ModuleName", "ProcName", "ProcType", "TopCode"});
  for (const auto& c : ComponentsOfActivePane()) {
    if (!Listed(*c, name, scope)) continue;
    // The callback reads ModuleProcInfo, which the walk sets for the procedure it is at.
    ForEachProcedure(*c, [&] {
      table.AddRow({c->Name(), ModuleProcInfo.ProcName, std::to_string(ModuleProcInfo.ProcKind),
                    DeclarationText(c->CodeModule())});
    });
  }
  return table;
}

}  // namespace trevalo
