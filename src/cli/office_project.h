// Office documents on the command line: a document's VBA modules loaded into
// the editor as components, as module files are, and the components' text
// written back into the document.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/encoding.h"

namespace trevalo {
class VBE;
class VBProject;
class VBComponent;
}  // namespace trevalo

namespace trevalo::office {
class OfficeDocument;
}

namespace trevalo::cli {

struct FormatOptions;

// True when `path` is a file whose extension names an Office document.
bool IsDocumentPath(const std::string& path);

// Whether a signed project may be written (its signature removed); set once
// from --remove-signature.
void SetRemoveSignature(bool remove);

// One document and the modules read from it.
class DocumentProject {
 public:
  // Reads and opens the document. Throws UsageError naming it.
  explicit DocumentProject(const std::string& path);
  ~DocumentProject();

  const std::string& path() const { return path_; }
  std::size_t size() const { return modules_.size(); }
  const std::string& module_name(std::size_t i) const;
  // The module as an exported module file, in UTF-8: the header the editor
  // writes on export, then the module's text.
  const std::string& editor_text(std::size_t i) const { return modules_[i].text; }

  // Loads every module into a new project of `vbe` (its file name the
  // document's path) as a component in the project's code page.
  VBProject& Load(VBE& vbe);
  // Takes the components' text back into the document's project; components
  // that were not read from it are added as new modules. Throws UsageError
  // when a module was removed or cannot be written.
  void Collect(const VBProject& project);
  // Takes a formatted editor text (UTF-8, as editor_text gives) for module i.
  void SetEditorText(std::size_t i, const std::string& utf8);

  // The module's text as stored in the document now, and as it was read.
  std::string stored_source(std::size_t i) const;
  const std::string& original_source(std::size_t i) const { return modules_[i].source; }
  bool changed() const;
  // True when the modules differ from what was last written (or read).
  bool unsaved() const;
  // The document's new bytes. Throws UsageError (a signed project without
  // --remove-signature: exit 2, nothing written).
  std::string Bytes() const;
  // Writes the document when it changed since it was read or last written
  // (beside it, renamed over it).
  void Write();

 private:
  struct Module {
    std::string text;          // the editor's view, UTF-8
    std::string header_utf8;   // its header lines
    std::string stream_header; // the module's own Attribute lines as stored
    std::string source;        // the whole source as stored
    bool byte_view = false;    // the text did not decode: one byte per character
    Encoding encoding;         // the encoding a component of it is written in
  };
  std::string CodeBytes(const Module& m, const std::string& exported, const Encoding& enc,
                        const std::string& where) const;
  std::string path_;
  std::unique_ptr<office::OfficeDocument> document_;
  std::vector<Module> modules_;
  std::size_t read_count_ = 0;             // modules read from the document
  std::vector<std::string> written_;       // sources as last written (or read)
  std::vector<const VBComponent*> components_;  // after Load: the component of each module
};

// `format` over Office documents (every FILE must be one). Returns the exit
// status; throws UsageError.
int RunFormatDocuments(const FormatOptions& options);
// True when any FILE of `format` is an Office document.
bool NamesDocuments(const std::vector<std::string>& files);

// `export --to DIR`: every component of the project written into DIR
// (created when missing), files of the same names overwritten, nothing else
// deleted.
void ExportTo(const VBProject& project, const std::string& dir);

}  // namespace trevalo::cli
