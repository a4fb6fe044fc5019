// The zip package through libzip. The archive is opened from memory and
// written back into memory, so that the caller decides where the bytes go
// (a file renamed over the original, or standard output).
#include "office/zip_package.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "office/office_error.h"
#include "platform/text.h"

namespace trevalo::office {

namespace {

// No part of an Office file comes near this; a larger one is a zip bomb.
constexpr zip_uint64_t kMaxPartSize = 512ull << 20;

// libzip may give no message, so a fixed text stands in and no error string is built from a null
// pointer.
std::string ZipMessage(zip_error_t* e) {
  const char* s = zip_error_strerror(e);
  return s ? s : "unknown zip error";
}

// zip_discard frees the archive without writing, so an Archive dropped on an error path leaves
// nothing written; Write releases its archive before calling zip_close.
struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// Opens the archive over `bytes` (which must outlive it). On success the
// source belongs to the archive.
Archive OpenArchive(const std::string& bytes, const std::string& what, zip_source_t** source_out,
                    bool keep_source) {
  zip_error_t error;
  zip_error_init(&error);
  // A source that is written to may reuse (and write into) the memory it was
  // given, so it gets a copy of its own, freed by libzip.
  void* data = nullptr;
  if (keep_source) {
    // malloc(0) may return null, so an empty package still asks for one byte.
    data = std::malloc(bytes.size() ? bytes.size() : 1);
    if (!data) throw OfficeError(what + ": out of memory");
    std::memcpy(data, bytes.data(), bytes.size());
  }
  // A read-only archive points straight at `bytes` (free flag 0), while a writable one owns the
  // copy (free flag 1).
  zip_source_t* source =
      keep_source ? zip_source_buffer_create(data, bytes.size(), 1, &error)
                  : zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    // The source was not made, so the copy is still this function's to free; when keep_source is
    // false, data is null and free does nothing.
    std::free(data);
    std::string m = ZipMessage(&error);
    zip_error_fini(&error);
    throw OfficeError(what + ": cannot read the zip package: " + m);
  }
  zip_t* z = zip_open_from_source(source, ZIP_CHECKCONS, &error);
  if (!z) {
    // Once made, the source owns the copy, so freeing the source here releases both.
    zip_source_free(source);
    std::string m = ZipMessage(&error);
    zip_error_fini(&error);
    throw OfficeError(what + ": not a readable zip package (" + m + ")");
  }
  zip_error_fini(&error);
  // An extra reference keeps the source alive after zip_close, so Write can read the new archive
  // back from it; the caller then drops that reference.
  if (keep_source) zip_source_keep(source);
  if (source_out) *source_out = source;
  return Archive(z);
}

// Matches the stored name bytes exactly and returns -1 when the part is absent.
zip_int64_t IndexOf(zip_t* z, const std::string& part) {
  return zip_name_locate(z, part.c_str(), ZIP_FL_ENC_RAW);
}

// XML attribute value of `name` inside one element's text ("" when absent),
// with the five predefined entities decoded.
std::string Attribute(std::string_view element, std::string_view name, bool* found = nullptr) {
  // Accepts `name` only as a whole attribute: the character before it must be whitespace and an
  // '=' must follow, so a search for "Id" skips "xId=" and skips "Idle" inside a value.
  if (found) *found = false;
  std::size_t pos = 0;
  while ((pos = element.find(name, pos)) != std::string_view::npos) {
    const bool starts = pos > 0 && (element[pos - 1] == ' ' || element[pos - 1] == '\t' ||
                                    element[pos - 1] == '\r' || element[pos - 1] == '\n');
    std::size_t p = pos + name.size();
    while (p < element.size() && element[p] == ' ') ++p;
    if (!starts || p >= element.size() || element[p] != '=') {
      pos += name.size();
      continue;
    }
    ++p;
    while (p < element.size() && element[p] == ' ') ++p;
    // An unquoted or unterminated value gives "", with found left false.
    if (p >= element.size() || (element[p] != '"' && element[p] != '\'')) return "";
    const char quote = element[p];
    const std::size_t end = element.find(quote, p + 1);
    if (end == std::string_view::npos) return "";
    std::string raw(element.substr(p + 1, end - p - 1));
    std::string out;
    // Entities are decoded in one pass, so "&amp;lt;" yields "&lt;" rather than "<"; other
    // references, such as numeric ones, are copied as they stand.
    for (std::size_t i = 0; i < raw.size(); ++i) {
      static const std::pair<const char*, char> kEntities[] = {
          {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
      bool replaced = false;
      for (const auto& [entity, ch] : kEntities) {
        if (raw.compare(i, std::strlen(entity), entity) == 0) {
          out += ch;
          i += std::strlen(entity) - 1;
          replaced = true;
          break;
        }
      }
      if (!replaced) out += raw[i];
    }
    if (found) *found = true;
    return out;
  }
  return "";
}

// Each element named `tag` in `xml`: its start and end offsets (the end
// after "/>" or after its closing tag).
std::vector<std::pair<std::size_t, std::size_t>> Elements(std::string_view xml,
                                                          std::string_view tag) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  const std::string open = "<" + std::string(tag);
  std::size_t pos = 0;
  while ((pos = xml.find(open, pos)) != std::string_view::npos) {
    const std::size_t after = pos + open.size();
    // A match must be followed by whitespace, '/' or '>', so a search for "Relationship" skips
    // "<Relationships".
    if (after < xml.size() && xml[after] != ' ' && xml[after] != '/' && xml[after] != '>' &&
        xml[after] != '\t' && xml[after] != '\r' && xml[after] != '\n') {
      pos = after;
      continue;
    }
    const std::size_t gt = xml.find('>', after);
    if (gt == std::string_view::npos) break;
    std::size_t end = gt + 1;
    // An element whose '>' follows a '/' ends there; otherwise it runs to its closing tag, or only
    // to just past '>' when there is no closing tag.
    if (xml[gt - 1] != '/') {
      const std::string close = "</" + std::string(tag) + ">";
      const std::size_t c = xml.find(close, gt);
      if (c != std::string_view::npos) end = c + close.size();
    }
    out.emplace_back(pos, end);
    // Searching resumes after the element, so matches inside it are not reported.
    pos = end;
  }
  return out;
}

// Copies everything except the dropped elements: with three elements and only the second dropped,
// the output is all text before it plus all text after it.
std::string EraseElements(const std::string& xml, std::string_view tag,
                          const std::function<bool(std::string_view)>& drop) {
  std::string out;
  std::size_t copied = 0;
  for (const auto& [start, end] : Elements(xml, tag)) {
    if (!drop(std::string_view(xml).substr(start, end - start))) continue;
    out.append(xml, copied, start - copied);
    copied = end;
  }
  out.append(xml, copied, std::string::npos);
  return out;
}

}  // namespace

// Only the part names are read now. Each Read reopens the archive over bytes_, which the package
// owns, so the buffer libzip borrows stays valid.
ZipPackage ZipPackage::Parse(std::string bytes, const std::string& what) {
  // libzip takes an empty buffer as an empty archive; a package starts with
  // a local file header.
  if (!bytes.starts_with("PK\x03\x04")) throw OfficeError(what + ": not a zip package");
  ZipPackage p;
  p.bytes_ = std::move(bytes);
  p.what_ = what;
  Archive z = OpenArchive(p.bytes_, what, nullptr, false);
  const zip_int64_t n = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!name) throw OfficeError(what + ": zip entry " + std::to_string(i) + " has no name");
    // Names are stored in index order with their raw bytes, matching how IndexOf looks them up.
    p.parts_.emplace_back(name);
  }
  return p;
}

bool ZipPackage::Has(const std::string& part) const {
  // Exact, case-sensitive match against the names read by Parse.
  return std::find(parts_.begin(), parts_.end(), part) != parts_.end();
}

std::string ZipPackage::Read(const std::string& part) const {
  Archive z = OpenArchive(bytes_, what_, nullptr, false);
  const zip_int64_t index = IndexOf(z.get(), part);
  if (index < 0) throw OfficeError(what_ + ": the package has no part " + part);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
      !(st.valid & ZIP_STAT_SIZE)) {
    throw OfficeError(what_ + ": part " + part + ": cannot read its size");
  }
  // The stated size is checked before anything is allocated: first against 512 << 20 = 536,870,912
  // bytes, then below against the compressed size. For example, 1000 compressed bytes allow at
  // most 1000 * 1100 + 1024 = 1,101,024, and a part with no known compressed size skips that
  // second test.
  if (st.size > kMaxPartSize) {
    throw OfficeError(what_ + ": part " + part + " claims " + std::to_string(st.size) +
                      " bytes, more than an Office part can hold");
  }
  // Deflate cannot expand data more than about a thousandfold; a part that
  // claims more is a bomb or a lie, refused before memory is spent on it.
  if ((st.valid & ZIP_STAT_COMP_SIZE) && st.size > st.comp_size * 1100 + 1024) {
    throw OfficeError(what_ + ": part " + part + " claims " + std::to_string(st.size) +
                      " bytes from " + std::to_string(st.comp_size) +
                      " compressed bytes, more than deflate can give (a zip bomb?)");
  }
  zip_file_t* f = zip_fopen_index(z.get(), static_cast<zip_uint64_t>(index), 0);
  if (!f) {
    throw OfficeError(what_ + ": part " + part + ": " + zip_strerror(z.get()));
  }
  // Sized from the checked stat, so the loop never writes past its end.
  std::string out(static_cast<std::size_t>(st.size), '\0');
  zip_uint64_t got = 0;
  while (got < st.size) {
    const zip_int64_t r = zip_fread(f, out.data() + got, st.size - got);
    if (r < 0) {
      std::string m = zip_file_strerror(f);
      zip_fclose(f);
      throw OfficeError(what_ + ": part " + part + " is damaged (" + m + ")");
    }
    // An early end of data leaves got short, which is reported below as a size mismatch.
    if (r == 0) break;
    got += static_cast<zip_uint64_t>(r);
  }
  // Reading one byte more tells a part longer than its stated size (and the
  // check of its CRC happens at the end).
  char extra;
  // Tried only after a full read; a nonzero result means the data is longer than stated.
  const zip_int64_t more = got == st.size ? zip_fread(f, &extra, 1) : 0;
  zip_fclose(f);
  if (got != st.size || more != 0) {
    throw OfficeError(what_ + ": part " + part + " is damaged (its size does not match)");
  }
  return out;
}

// Opens a writable copy of the package, applies replacements and additions and then removals, and
// reads the closed archive back into memory. A part listed in both `replace` and `remove` ends up
// removed. The replacement buffers are borrowed, not copied, and `replace` stays alive until
// zip_close inside this call.
std::string ZipPackage::Write(const std::map<std::string, std::string>& replace,
                              const std::set<std::string>& remove) const {
  zip_source_t* source = nullptr;
  Archive z = OpenArchive(bytes_, what_, &source, true);
  // Holds the extra reference taken by OpenArchive and drops it on every return or throw.
  std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(source, zip_source_free);
  const auto fail = [&](const std::string& doing) {
    throw OfficeError(what_ + ": cannot " + doing + ": " + zip_strerror(z.get()));
  };
  for (const auto& [part, data] : replace) {
    const zip_int64_t index = IndexOf(z.get(), part);
    zip_source_t* s = zip_source_buffer(z.get(), data.data(), data.size(), 0);
    if (!s) fail("replace " + part);
    if (index < 0) {
      // A name not yet in the archive becomes a new entry, flagged as UTF-8.
      if (zip_file_add(z.get(), part.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(s);
        fail("add " + part);
      }
      continue;
    }
    const auto i = static_cast<zip_uint64_t>(index);
    zip_stat_t st;
    zip_stat_init(&st);
    // The old stat is read before replacing so that the part's time can be restored afterward.
    zip_stat_index(z.get(), i, 0, &st);
    if (zip_file_replace(z.get(), i, s, 0) != 0) {
      zip_source_free(s);
      fail("replace " + part);
    }
    // Replaced parts are deflated, whatever method they had before.
    zip_set_file_compression(z.get(), i, ZIP_CM_DEFLATE, 0);
    // The part keeps its time, so that a rewrite says nothing new.
    if (st.valid & ZIP_STAT_MTIME) zip_file_set_mtime(z.get(), i, st.mtime, 0);
  }
  for (const std::string& part : remove) {
    const zip_int64_t index = IndexOf(z.get(), part);
    // Absent names are ignored, so removing a part that was never present is not an error.
    if (index >= 0 && zip_delete(z.get(), static_cast<zip_uint64_t>(index)) != 0) {
      fail("remove " + part);
    }
  }
  // Released before zip_close because a successful close frees the archive; on failure it stays
  // open and is discarded here.
  zip_t* raw = z.release();
  if (zip_close(raw) != 0) {
    std::string m = zip_strerror(raw);
    zip_discard(raw);
    throw OfficeError(what_ + ": cannot write the zip package: " + m);
  }
  // The kept source now holds the written archive, which is read out in 64 KiB chunks.
  if (zip_source_open(source) != 0) throw OfficeError(what_ + ": cannot read the new package");
  std::string out;
  char buffer[65536];
  zip_int64_t r;
  while ((r = zip_source_read(source, buffer, sizeof buffer)) > 0) {
    out.append(buffer, static_cast<std::size_t>(r));
  }
  zip_source_close(source);
  // A negative last read means the copy is incomplete, so nothing is returned.
  if (r < 0) throw OfficeError(what_ + ": cannot read the new package");
  return out;
}

// A missing attribute reads as ""; TargetMode must equal "External" exactly to mark the target as
// outside the package.
std::vector<Relationship> ParseRelationships(std::string_view xml) {
  std::vector<Relationship> out;
  for (const auto& [start, end] : Elements(xml, "Relationship")) {
    std::string_view e = xml.substr(start, end - start);
    Relationship r;
    r.id = Attribute(e, "Id");
    r.type = Attribute(e, "Type");
    r.target = Attribute(e, "Target");
    r.external = Attribute(e, "TargetMode") == "External";
    out.push_back(std::move(r));
  }
  return out;
}

// The rels part sits in a _rels folder beside its source: "word/document.xml" gives
// "word/_rels/document.xml.rels", a top-level "a.xml" gives "_rels/a.xml.rels", and "" gives the
// package's own "_rels/.rels".
std::string RelationshipsPartFor(const std::string& part) {
  if (part.empty()) return "_rels/.rels";
  const std::size_t slash = part.rfind('/');
  if (slash == std::string::npos) return "_rels/" + part + ".rels";
  return part.substr(0, slash) + "/_rels/" + part.substr(slash + 1) + ".rels";
}

// A leading '/' makes the target absolute; otherwise it is joined to the source's folder. Then "."
// and empty segments are dropped, and ".." removes the previous segment but never rises above the
// root. From "word/document.xml", "../media/a.png" gives "media/a.png" and "../../x" gives "x".
std::string ResolveTarget(const std::string& source, const std::string& target) {
  std::string path;
  if (target.starts_with('/')) {
    path = target.substr(1);
  } else {
    const std::size_t slash = source.rfind('/');
    path = (slash == std::string::npos ? "" : source.substr(0, slash + 1)) + target;
  }
  std::vector<std::string> segments;
  std::size_t pos = 0;
  // The <= lets a final segment with no trailing slash still be taken.
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string seg = path.substr(pos, next - pos);
    if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segments.push_back(seg);
    }
    pos = next + 1;
  }
  std::string out;
  for (const std::string& s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
}

std::string RemoveRelationships(const std::string& xml, const std::set<std::string>& ids) {
  return EraseElements(xml, "Relationship",
                       [&](std::string_view e) { return ids.count(Attribute(e, "Id")) > 0; });
}

// PartName is compared without its leading '/' and case-insensitively, so "/xl/vbaProject.bin"
// matches "XL/vbaProject.bin".
std::string RemoveContentTypeOverrides(const std::string& xml, const std::set<std::string>& parts) {
  return EraseElements(xml, "Override", [&](std::string_view e) {
    std::string name = Attribute(e, "PartName");
    if (name.starts_with('/')) name.erase(0, 1);
    for (const std::string& p : parts) {
      if (text::EqualsNoCase(name, p)) return true;
    }
    return false;
  });
}

// Follows relationships from the package root: the officeDocument relationship gives the main
// part, its rels give the VBA project part, and the project's rels list its signatures. A package
// with no main rels or no VBA relationship yields an empty result, while a project part that is
// named but absent is an error.
PackageProject FindProject(const ZipPackage& package, const std::string& what) {
  static constexpr std::string_view kOfficeDocument = "/relationships/officeDocument";
  static constexpr std::string_view kVbaProject =
      "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
  static constexpr std::string_view kSignaturePrefix =
      "http://schemas.microsoft.com/office/2006/relationships/vbaProjectSignature";
  PackageProject found;
  if (!package.Has("_rels/.rels")) {
    throw OfficeError(what + ": not an Office package (no _rels/.rels)");
  }
  std::string main;
  for (const Relationship& r : ParseRelationships(package.Read("_rels/.rels"))) {
    // Matched by suffix, so any namespace before the officeDocument type is accepted; only the
    // first internal match is used.
    if (!r.external && r.type.ends_with(kOfficeDocument)) {
      main = ResolveTarget("", r.target);
      break;
    }
  }
  if (main.empty()) throw OfficeError(what + ": the package names no main document part");
  const std::string main_rels = RelationshipsPartFor(main);
  if (!package.Has(main_rels)) return found;
  for (const Relationship& r : ParseRelationships(package.Read(main_rels))) {
    if (!r.external && r.type == kVbaProject) {
      found.part = ResolveTarget(main, r.target);
      break;
    }
  }
  if (found.part.empty()) return found;
  if (!package.Has(found.part)) {
    throw OfficeError(what + ": the VBA project part " + found.part + " is missing");
  }
  found.rels_part = RelationshipsPartFor(found.part);
  if (package.Has(found.rels_part)) {
    for (const Relationship& r : ParseRelationships(package.Read(found.rels_part))) {
      // The prefix match takes in every signature type that begins with this one; external
      // signatures are recorded without a part path.
      if (r.type.starts_with(kSignaturePrefix)) {
        found.signatures.push_back(r);
        if (!r.external) found.signature_parts.push_back(ResolveTarget(found.part, r.target));
      }
    }
  }
  return found;
}

}  // namespace trevalo::office
