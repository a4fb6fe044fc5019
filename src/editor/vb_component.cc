// Components and projects of the in-memory editor.
#include "editor/vb_component.h"

#include <algorithm>
#include <cctype>

#include "editor/editor_error.h"
#include "editor/vbe.h"

namespace trevalo {

namespace {
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

VBComponent::VBComponent(VBComponents* owner, std::string name, int type)
    : owner_(owner), name_(std::move(name)), type_(type) {
  code_ = std::make_unique<trevalo::CodeModule>(this);
}

VBComponent::~VBComponent() = default;

void VBComponent::SetName(const std::string& name) {
  if (!IsValidIdentifier(name)) {
    throw EditorError("\"" + name + "\" is not a valid component name");
  }
  VBComponent* other = owner_->Find(name);
  if (other && other != this) {
    throw EditorError("the name \"" + name + "\" is already taken in project " +
                      owner_->Parent().Name());
  }
  name_ = name;
}

VBComponent& VBComponents::Item(long index) const {
  if (index < 1 || index > Count()) {
    throw EditorError("VBComponents: no component at index " + std::to_string(index));
  }
  return *items_[index - 1];
}

VBComponent* VBComponents::Find(std::string_view name) const {
  for (const auto& c : items_) {
    if (SameName(c->Name(), name)) return c.get();
  }
  return nullptr;
}

VBComponent& VBComponents::Item(std::string_view name) const {
  VBComponent* c = Find(name);
  if (!c) {
    throw EditorError("no component \"" + std::string(name) + "\" in project " +
                      parent_->Name());
  }
  return *c;
}

VBComponent& VBComponents::Adopt(std::unique_ptr<VBComponent> c) {
  items_.push_back(std::move(c));
  return *items_.back();
}

VBComponent& VBComponents::Add(int type, const std::string& name) {
  std::string n = name;
  if (n.empty()) {
    std::string base = type == kClassModule ? "Class"
                       : type == kMSForm    ? "UserForm"
                       : type == kDocument  ? "Sheet"
                       : type == kActiveXDesigner ? "Designer"
                                                  : "Module";
    for (int i = 1;; ++i) {
      n = base + std::to_string(i);
      if (!Find(n)) break;
    }
  }
  if (!IsValidIdentifier(n)) throw EditorError("\"" + n + "\" is not a valid component name");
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
  parent_->VBE().ComponentRemoved(&component);
  items_.erase(it);
}

VBProject::VBProject(trevalo::VBE* vbe, std::string name, std::string file_name)
    : vbe_(vbe), name_(std::move(name)), file_name_(std::move(file_name)) {
  components_ = std::make_unique<trevalo::VBComponents>(this);
}

}  // namespace trevalo
