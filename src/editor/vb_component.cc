// Components and projects of the in-memory editor.
#include "editor/vb_component.h"

#include <algorithm>
#include <cctype>

#include "editor/editor_error.h"
#include "editor/vbe.h"

namespace trevalo {

namespace {
// The key a component is found by: names compare without letter case.
std::string FoldedName(std::string_view name) {
  // Each byte is lowered on its own, and only bytes that tolower maps change; the cast to unsigned
  // char keeps bytes above 127 from reaching tolower as negative values, which would be undefined.
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

VBComponent::VBComponent(VBComponents* owner, std::string name, int type)
    : owner_(owner), name_(std::move(name)), type_(type) {
  // The code module is made with a pointer back to this component, so it lives exactly as long as
  // the component does.
  code_ = std::make_unique<trevalo::CodeModule>(this);
}

VBComponent::~VBComponent() = default;

void VBComponent::SetName(const std::string& name) {
  // Both checks come before any change, so a refused rename leaves the name and the lookup map as
  // they were.
  if (!IsValidIdentifier(name)) {
    throw EditorError("\"" + name + "\" is not a valid component name");
  }
  VBComponent* other = owner_->Find(name);
  // Find returning this same component means only the letter case differs ("Gamma" to "GAMMA"),
  // and that rename is let through.
  if (other && other != this) {
    throw EditorError("the name \"" + name + "\" is already taken in project " +
                      owner_->Parent().Name());
  }
  // The old key has to be erased while name_ still holds the old name; for a rename that only
  // changes case, the two keys are equal and the entry is simply put back.
  owner_->by_name_.erase(FoldedName(name_));
  name_ = name;
  owner_->by_name_[FoldedName(name_)] = this;
}

VBComponent& VBComponents::Item(long index) const {
  if (index < 1 || index > Count()) {
    throw EditorError("VBComponents: no component at index " + std::to_string(index));
  }
  return *items_[index - 1];
}

VBComponent* VBComponents::Find(std::string_view name) const {
  const auto it = by_name_.find(FoldedName(name));
  return it == by_name_.end() ? nullptr : it->second;
}

VBComponent& VBComponents::Item(std::string_view name) const {
  VBComponent* c = Find(name);
  if (!c) {
    throw EditorError("no component \"" + std::string(name) + "\" in project " +
                      parent_->Name());
  }
  return *c;
}

// Adopt checks no name, and emplace leaves an existing key alone, so a second component with the
// same folded name is kept in items_ but not in by_name_ until Remove hands the key on.
VBComponent& VBComponents::Adopt(std::unique_ptr<VBComponent> c) {
  by_name_.emplace(FoldedName(c->Name()), c.get());
  items_.push_back(std::move(c));
  return *items_.back();
}

VBComponent& VBComponents::Add(int type, const std::string& name) {
  std::string n = name;
  if (n.empty()) {
    // Standard modules and any type not listed here get "Module".
    std::string base = type == kClassModule ? "Class"
                       : type == kMSForm    ? "UserForm"
                       : type == kDocument  ? "Sheet"
                       : type == kActiveXDesigner ? "Designer"
                                                  : "Module";
    // This takes the first free number, so with Module1 and Module2 taken the new component is
    // Module3.
    for (int i = 1;; ++i) {
      n = base + std::to_string(i);
      if (!Find(n)) break;
    }
  }
  if (!IsValidIdentifier(n)) throw EditorError("\"" + n + "\" is not a valid component name");
  // A name the caller gave that is already taken throws, while a generated name is always free
  // because of the loop above.
  if (Find(n)) throw EditorError("the name \"" + n + "\" is already taken");
  return Adopt(std::make_unique<VBComponent>(this, n, type));
}

void VBComponents::Remove(VBComponent& component) {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [&](const auto& p) { return p.get() == &component; });
  if (it == items_.end()) {
    throw EditorError("Remove: " + component.Name() + " is not a component of project " +
                      parent_->Name());
  }
  // The editor is told while the component still exists, because erasing its unique_ptr destroys
  // the component along with its code module and pane.
  parent_->VBE().ComponentRemoved(&component);
  // The key is taken before the erase, since the component's name can no longer be read
  // afterwards.
  const std::string key = FoldedName(component.Name());
  items_.erase(it);
  // Another component of the same name (names are kept unique, but a file
  // could bring one) takes its place.
  by_name_.erase(key);
  // The first remaining component in items_ order with the same folded name takes over the key.
  for (const auto& c : items_) {
    if (FoldedName(c->Name()) == key) {
      by_name_.emplace(key, c.get());
      break;
    }
  }
}

std::optional<int> TypeForExtension(std::string_view extension) {
  std::string lower(extension);
  // Only ASCII letters are lowered, so ".BAS" gives kStdModule.
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower == ".bas") return kStdModule;
  if (lower == ".cls") return kClassModule;
  if (lower == ".frm") return kMSForm;
  if (lower == ".dsr") return kActiveXDesigner;
  return std::nullopt;
}

std::optional<std::string> ExtensionForType(int type) {
  switch (type) {
    case kStdModule:
      return ".bas";
    case kClassModule:
    // Document modules share ".cls" with class modules, so TypeForExtension reads such a file back
    // as kClassModule.
    case kDocument:
      return ".cls";
    case kMSForm:
      return ".frm";
    case kActiveXDesigner:
      // The mixed case still reads back, because TypeForExtension lowers the extension before
      // comparing.
      return ".Dsr";
    default:
      return std::nullopt;
  }
}

VBProject::VBProject(trevalo::VBE* vbe, std::string name, std::string file_name)
    : vbe_(vbe), name_(std::move(name)), file_name_(std::move(file_name)) {
  components_ = std::make_unique<trevalo::VBComponents>(this);
}

}  // namespace trevalo
