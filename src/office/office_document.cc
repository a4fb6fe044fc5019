// Finding the VBA project inside each kind of Office container.
#include "office/office_document.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "office/cfb.h"
#include "office/office_error.h"
#include "office/ppt_project.h"
#include "office/zip_package.h"

namespace trevalo::office {

namespace {

// The eight-byte signature that a compound file begins with; Open refuses a document that starts
// with neither this nor "PK".
constexpr std::string_view kCompoundMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Returns the text from the last dot on, lower-cased and with its dot. "Book.XLSM" gives ".xlsm";
// "v1.0/Book" gives "" because the dot lies before the last slash; a name with no dot also gives
// "".
std::string LowerExtension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Recognises an Access database by its extension, or else by the fifteen characters at offset 4 of
// its header. The size check of 19 keeps both substr calls inside the bytes.
bool IsAccess(const std::string& path, std::string_view bytes) {
  const std::string ext = LowerExtension(path);
  if (ext == ".mdb" || ext == ".accdb" || ext == ".mde" || ext == ".accde") return true;
  return bytes.size() >= 19 && (bytes.substr(4, 15) == "Standard Jet DB" ||
                                bytes.substr(4, 15) == "Standard ACE DB");
}

}  // namespace

bool IsOfficeDocumentPath(const std::string& path) {
  // The Access extensions are listed too, so those files are accepted here and then refused by
  // Open with a message that names them.
  static const std::set<std::string> kExtensions = {
      ".xlsm", ".xlam", ".xltm", ".xlsb", ".docm", ".dotm", ".pptm", ".potm", ".ppsm", ".ppam",
      ".xlsx", ".docx", ".pptx", ".xls",  ".xla",  ".xlt",  ".doc",  ".dot",  ".ppt",  ".pps",
      ".pot",  ".mdb",  ".accdb", ".mde", ".accde"};
  return kExtensions.count(LowerExtension(path)) > 0;
}

// These members are defaulted here and not in the header because destroying the unique_ptr members
// needs the complete ZipPackage and CompoundFile types, which the header only declares.
OfficeDocument::OfficeDocument() = default;
OfficeDocument::OfficeDocument(OfficeDocument&&) noexcept = default;
OfficeDocument& OfficeDocument::operator=(OfficeDocument&&) noexcept = default;
OfficeDocument::~OfficeDocument() = default;

OfficeDocument OfficeDocument::Open(std::string bytes, const std::string& path) {
  // The Access check runs before any parsing, so a database gets its own message and not one of
  // the container errors below.
  if (IsAccess(path, bytes)) {
    throw OfficeError(path +
                      ": an Access database; Trevalo reads VBA projects of Excel, Word and "
                      "PowerPoint files only");
  }
  OfficeDocument d;
  d.path_ = path;
  d.bytes_ = std::move(bytes);
  // A zip package holds the project in one part, which is itself a compound file; it is parsed
  // from that part's bytes, with the part name added to error messages.
  if (d.bytes_.starts_with("PK")) {
    d.package_ = std::make_unique<ZipPackage>(ZipPackage::Parse(d.bytes_, path));
    const PackageProject found = FindProject(*d.package_, path);
    if (found.part.empty()) throw OfficeError(path + ": holds no VBA project");
    d.project_part_ = found.part;
    d.rels_part_ = found.rels_part;
    for (const Relationship& r : found.signatures) d.signature_ids_.push_back(r.id);
    d.signature_parts_ = found.signature_parts;
    // A project counts as signed if the package relates a signature to it, or, further down, if
    // its compound file holds signature streams.
    d.signed_ = !found.signatures.empty();
    d.file_ = std::make_unique<CompoundFile>(
        CompoundFile::Parse(d.package_->Read(found.part), path + ": " + found.part));
    // The project part is a compound file of its own, so the project lies at its root and root_
    // stays empty.
    d.root_ = "";
    d.project_ = VbaProject::Read(*d.file_, "", path + ": " + found.part);
    d.signed_ = d.signed_ || HasSignatureStreams(*d.file_, "");
    return d;
  }
  if (!d.bytes_.starts_with(kCompoundMagic)) {
    throw OfficeError(path + ": neither a zip package nor a compound file");
  }
  d.file_ = std::make_unique<CompoundFile>(CompoundFile::Parse(d.bytes_, path));
  // The storages are tried in this order, and the first one present decides where the project
  // lies.
  if (d.file_->IsStorage("_VBA_PROJECT_CUR")) {
    d.root_ = "_VBA_PROJECT_CUR";
  } else if (d.file_->IsStorage("Macros")) {
    d.root_ = "Macros";
  } else if (d.file_->IsStream("PowerPoint Document")) {
    auto project = FindPowerPointProject(d.file_->ReadStream("PowerPoint Document"),
                                         path + ": PowerPoint Document");
    if (!project) throw OfficeError(path + ": holds no VBA project");
    // Writing it back would move every record after it, and the stream's
    // offset tables with them.
    d.read_only_ = true;
    // file_ is replaced by the compound file found inside the record, so the outer file is no
    // longer kept and the project is read from the root of the inner one.
    d.file_ = std::make_unique<CompoundFile>(CompoundFile::Parse(*project, path + ": VBA storage"));
    d.project_ = VbaProject::Read(*d.file_, "", path);
    d.signed_ = HasSignatureStreams(*d.file_, "");
    return d;
  } else {
    throw OfficeError(path + ": holds no VBA project");
  }
  // Shared end of the two storage cases: root_ names the storage that VbaProject reads and where
  // signature streams are looked for.
  d.project_ = VbaProject::Read(*d.file_, d.root_, path);
  d.signed_ = HasSignatureStreams(*d.file_, d.root_);
  return d;
}

std::string OfficeDocument::Save(bool remove_signature) const {
  // A .ppt is refused before the signature check, whatever remove_signature says.
  if (read_only_) {
    throw OfficeError(path_ +
                      ": the VBA project of a .ppt file is read only: Trevalo lists and exports "
                      "it but does not write it back (save the presentation as .pptm)");
  }
  if (signed_ && !remove_signature) {
    throw OfficeError(path_ +
                      ": the VBA project is digitally signed; writing it would break the "
                      "signature (--remove-signature writes it without one)");
  }
  // The streams are edited in a fresh reading of the project's file, so that
  // the document read stays as it was when writing fails.
  CompoundFile file = CompoundFile::Parse(package_ ? package_->Read(project_part_) : bytes_,
                                          package_ ? path_ + ": " + project_part_ : path_);
  project_.WriteTo(file);
  if (signed_) RemoveSignatureStreams(file, root_);
  // For a compound-file document, the serialized file is the whole new document.
  if (!package_) return file.Serialize();

  std::map<std::string, std::string> replace;
  std::set<std::string> remove;
  replace[project_part_] = file.Serialize();
  if (signed_) {
    // The signature parts are dropped, their relationships are removed from the project's
    // relationships part, and their content-type overrides are removed.
    remove.insert(signature_parts_.begin(), signature_parts_.end());
    const std::set<std::string> ids(signature_ids_.begin(), signature_ids_.end());
    if (!ids.empty() && package_->Has(rels_part_)) {
      const std::string rels = RemoveRelationships(package_->Read(rels_part_), ids);
      // A relationships part left with none is removed with the signature.
      if (ParseRelationships(rels).empty()) {
        remove.insert(rels_part_);
      } else {
        replace[rels_part_] = rels;
      }
    }
    const std::set<std::string> parts(signature_parts_.begin(), signature_parts_.end());
    if (package_->Has("[Content_Types].xml")) {
      const std::string types = package_->Read("[Content_Types].xml");
      const std::string edited = RemoveContentTypeOverrides(types, parts);
      // [Content_Types].xml is replaced only when it changed, so an unaffected one keeps its
      // bytes.
      if (edited != types) replace["[Content_Types].xml"] = edited;
    }
  }
  return package_->Write(replace, remove);
}

}  // namespace trevalo::office
