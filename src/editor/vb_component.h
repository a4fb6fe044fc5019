// Projects and their components as the editor shows them, with the file
// layout each component came from, so that export writes back what import read.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "editor/code_module.h"
#include "platform/encoding.h"

namespace trevalo {

class VBComponents;
class VBProject;
class VBE;

// The editor's component types.
enum ComponentType : int {
  kStdModule = 1,
  kClassModule = 2,
  kMSForm = 3,
  kActiveXDesigner = 11,
  kDocument = 100,
};

struct Property {
  std::string Name;
  std::string Value;
};

class VBComponent {
 public:
  VBComponent(VBComponents* owner, std::string name, int type);
  ~VBComponent();

  const std::string& Name() const { return name_; }
  // Renames; throws EditorError for an invalid identifier or a taken name.
  void SetName(const std::string& name);
  int Type() const { return type_; }
  trevalo::CodeModule& CodeModule() const { return *code_; }
  VBComponents& Collection() const { return *owner_; }
  // The properties the editor lists for the component: Name first, then the
  // attributes and designer properties its file carries, in file order.
  std::vector<Property> Properties() const;

  // Writes the component as a module file (a form also writes its companion
  // data file beside it, named after the path). Throws EditorError naming the
  // file (and the line, for a character its encoding cannot hold).
  void Export(const std::string& path) const;
  // The bytes Export would write (the module file only).
  std::string ExportText() const;

  // File layout kept from import. A component given a header, even an empty
  // one (a file kept without the editor's header), is written with exactly
  // that header; one never given one (made in the editor) gets the editor's.
  const std::vector<HiddenLine>& Header() const { return header_; }
  void SetHeader(std::vector<HiddenLine> header) {
    header_ = std::move(header);
    header_read_ = true;
  }
  bool HeaderRead() const { return header_read_; }
  // The file of the project's folder this component is kept in: where it was
  // loaded from, whatever that file's name, and where it is saved back.
  // Empty for a component made or imported in this session.
  const std::string& SourceFile() const { return source_file_; }
  void SetSourceFile(std::string path) { source_file_ = std::move(path); }
  const Encoding& FileEncoding() const { return encoding_; }
  void SetFileEncoding(const Encoding& e) { encoding_ = e; }
  const std::optional<std::string>& FormData() const { return frx_; }
  void SetFormData(std::optional<std::string> frx) { frx_ = std::move(frx); }

 private:
  VBComponents* owner_;
  std::string name_;
  int type_;
  std::unique_ptr<trevalo::CodeModule> code_;
  std::vector<HiddenLine> header_;
  bool header_read_ = false;
  std::string source_file_;
  Encoding encoding_;
  std::optional<std::string> frx_;
};

class VBComponents {
 public:
  explicit VBComponents(VBProject* parent) : parent_(parent) {}

  VBProject& Parent() const { return *parent_; }
  long Count() const { return static_cast<long>(items_.size()); }
  // 1-based index; throws EditorError when out of range.
  VBComponent& Item(long index) const;
  // By name (compared without case, as the editor does); throws EditorError.
  VBComponent& Item(std::string_view name) const;
  VBComponent* Find(std::string_view name) const;

  // Adds a component from an exported file, named as stored in it; a taken
  // name gets "1" appended until it is free. A document module comes in as a
  // class module. Throws EditorError naming the file when it is not a module.
  VBComponent& Import(const std::string& path);
  // Loads a project's own file as it stands (document modules stay
  // documents) and records it as the component's SourceFile. A name already
  // taken (two files of one folder naming one component) gets "1" appended
  // as on import, cut to stay within 31 characters; `note`, when given, then
  // gets a sentence saying so (and one for a file whose name had to be made
  // a valid component name), else "". Throws EditorError like Import.
  VBComponent& Load(const std::string& path, std::string* note = nullptr);
  // Loads a module file from its bytes (`where` names it in messages and
  // names a component its file does not name; a form's companion file is
  // looked for in `folder`). Names as Load does; no SourceFile is recorded.
  VBComponent& LoadBytes(std::string_view bytes, const std::string& where,
                         const std::string& folder, std::string* note = nullptr);
  // Adds a new empty component (names as the editor gives them when empty).
  VBComponent& Add(int type, const std::string& name = "");
  // Removes the component; its code window closes.
  void Remove(VBComponent& component);

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  VBComponent& Adopt(std::unique_ptr<VBComponent> c);
  VBProject* parent_;
  std::vector<std::unique_ptr<VBComponent>> items_;
  // Components by name (letter case folded): a command that goes through a
  // project asks for each component by name, which must not cost a search of
  // the whole project each time.
  std::unordered_map<std::string, VBComponent*> by_name_;
  friend class VBComponent;  // keeps by_name_ up to date on a rename
};

class VBProject {
 public:
  VBProject(trevalo::VBE* vbe, std::string name, std::string file_name);

  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  // 0 = not locked, 1 = locked for viewing.
  int Protection() const { return protection_; }
  void SetProtection(int p) { protection_ = p; }
  trevalo::VBComponents& VBComponents() const { return *components_; }
  // Full path of the document holding the project.
  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string f) { file_name_ = std::move(f); }
  trevalo::VBE& VBE() const { return *vbe_; }

 private:
  trevalo::VBE* vbe_;
  std::string name_;
  std::string file_name_;
  int protection_ = 0;
  std::unique_ptr<trevalo::VBComponents> components_;
};

// The extension a component of this type is exported with (".bas", ".cls",
// ".frm", ".Dsr"); nullopt for a type the editor does not know.
std::optional<std::string> ExtensionForType(int type);

// The type of a component exported with this extension (letter case not
// minded); nullopt for an extension of no component.
std::optional<int> TypeForExtension(std::string_view extension);

// A VBA identifier: a letter first, then letters, digits and underscores, at
// most 31 characters. Letters outside ASCII count as letters.
bool IsValidIdentifier(std::string_view name);

// The name a component of `type` takes from a file name's stem when the file
// names none itself: the stem when it is a valid name; otherwise each run of
// characters that cannot stand in a name becomes one "_" (none at either
// end), a name that does not start with a letter gets the kind's word in
// front ("Module", "Class", "UserForm", "Designer"), and it is cut to 31
// characters. "alpha v2" -> "alpha_v2", "2024 report" -> "Module2024_report".
std::string NameFromFileName(std::string_view stem, int type);

}  // namespace trevalo
