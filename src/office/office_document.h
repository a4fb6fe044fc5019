// An Office document holding a VBA project: the container is recognised
// (zip package or compound file), the project found in it, and the document's
// new bytes made with only the project's changed streams replaced.
#pragma once

#include <memory>
#include <string>

#include "office/vba_project.h"

namespace trevalo::office {

class CompoundFile;
class ZipPackage;

// True when the path's extension names an Office document (those that can
// hold a VBA project, and the Access databases that are refused by name).
bool IsOfficeDocumentPath(const std::string& path);

class OfficeDocument {
 public:
  // Reads the document's bytes; `path` names it in errors. Throws OfficeError
  // when the file is not an Office document, holds no VBA project, is an
  // Access database, or is damaged.
  static OfficeDocument Open(std::string bytes, const std::string& path);
  OfficeDocument(OfficeDocument&&) noexcept;
  OfficeDocument& operator=(OfficeDocument&&) noexcept;
  ~OfficeDocument();

  VbaProject& project() { return project_; }
  const VbaProject& project() const { return project_; }
  // True when the project is digitally signed.
  bool is_signed() const { return signed_; }

  // The document with the project's changes written in. A signed project is
  // refused (OfficeError) unless `remove_signature`, which also removes the
  // signature. Every byte outside the project's changed streams stays.
  std::string Save(bool remove_signature) const;

 private:
  OfficeDocument();
  std::string path_;
  std::string bytes_;
  std::unique_ptr<ZipPackage> package_;
  std::string project_part_;  // the zip part holding the project
  std::string rels_part_;
  std::vector<std::string> signature_ids_;
  std::vector<std::string> signature_parts_;
  std::unique_ptr<CompoundFile> file_;
  std::string root_;  // the project's storage in the compound file
  VbaProject project_;
  bool signed_ = false;
  bool read_only_ = false;  // a .ppt: read, never written
};

}  // namespace trevalo::office
