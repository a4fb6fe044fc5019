// The zip package of the Office Open XML formats: its parts read by name,
// its relationship and content-type files read and edited as text, and the
// package written again with a few parts replaced or removed and every other
// part copied as it was stored.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace trevalo::office {

class ZipPackage {
 public:
  // Reads the package's directory; `what` names the file in errors. Throws
  // OfficeError when the bytes are not a zip archive.
  static ZipPackage Parse(std::string bytes, const std::string& what);

  bool Has(const std::string& part) const;
  // A part's bytes. Throws OfficeError when it is missing, damaged or larger
  // than any Office part can be (a zip bomb).
  std::string Read(const std::string& part) const;
  const std::vector<std::string>& Parts() const { return parts_; }

  // The package with `replace` parts given new bytes and `remove` parts left
  // out; every other part keeps its stored (compressed) bytes, name, time and
  // order. Throws OfficeError.
  std::string Write(const std::map<std::string, std::string>& replace,
                    const std::set<std::string>& remove) const;

 private:
  std::string bytes_;
  std::string what_;
  std::vector<std::string> parts_;
};

struct Relationship {
  std::string id;
  std::string type;
  std::string target;
  bool external = false;  // TargetMode="External"
};

// The relationships of a .rels part.
std::vector<Relationship> ParseRelationships(std::string_view xml);
// The .rels part that holds `part`'s relationships ("" = the package's own).
std::string RelationshipsPartFor(const std::string& part);
// The part a relationship of `source` (a part name, "" for the package)
// points at, as a part name without the leading "/".
std::string ResolveTarget(const std::string& source, const std::string& target);
// The .rels text without the relationships whose ids are given; every other
// byte as it was.
std::string RemoveRelationships(const std::string& xml, const std::set<std::string>& ids);
// [Content_Types].xml without the Override entries of `parts` (part names
// without the leading "/"); every other byte as it was.
std::string RemoveContentTypeOverrides(const std::string& xml, const std::set<std::string>& parts);

// Where the VBA project of a package is, and what signs it.
struct PackageProject {
  std::string part;                          // "xl/vbaProject.bin"; "" when none
  std::string rels_part;                     // "xl/_rels/vbaProject.bin.rels"
  std::vector<Relationship> signatures;      // signature relationships of the project part
  std::vector<std::string> signature_parts;  // their target parts
};

// Follows the package relationships to the main part and from there to the
// VBA project part. Throws OfficeError when the relationships are damaged.
PackageProject FindProject(const ZipPackage& package, const std::string& what);

}  // namespace trevalo::office
