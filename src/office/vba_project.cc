// Reading and writing the VBA project's streams. Only what changed is
// written: a module whose source is unchanged keeps its stream, cache and
// offset; everything outside the VBA storage is not touched here at all.
#include "office/vba_project.h"

#include <algorithm>

#include "office/cfb.h"
#include "office/codepage.h"
#include "office/office_error.h"
#include "office/ovba_compression.h"
#include "platform/encoding.h"
#include "platform/text.h"

namespace trevalo::office {

namespace {

// Signature stream names, looked for and removed both at the file's root and under the project
// root.
const char* const kSignatureStreams[] = {"\x05" "DigitalSignature", "\x05" "DigitalSignatureEx",
                                         "\x05" "DigitalSignatureExt"};

// Bytes of a code page shown as text: decoded when they decode, else one
// byte per character, so nothing is lost in a name.
std::string Text(std::string_view bytes, int codepage) {
  if (auto t = DecodeCodepage(bytes, codepage)) return *t;
  std::string out;
  for (unsigned char c : bytes) AppendUtf8(out, c);
  return out;
}

// The lines of the PROJECT stream before its first section.
struct ProjectLine {
  std::string key;
  std::string value;
};

// Splits on either CR or LF, so a CRLF pair yields an empty piece, which is skipped. Stops at the
// first line starting with '[' and drops lines without '='. Keys and values stay as raw code-page
// bytes: "Module=Module1" gives key "Module" and value "Module1".
std::vector<ProjectLine> ProjectLines(std::string_view text) {
  std::vector<ProjectLine> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    if (line.front() == '[') break;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    out.push_back({std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))});
  }
  return out;
}

// An empty root means the file's own root: Join("", "VBA/dir") is "VBA/dir", and Join("Macros",
// "VBA/dir") is "Macros/VBA/dir".
std::string Join(const std::string& root, const std::string& name) {
  return root.empty() ? name : root + "/" + name;
}

}  // namespace

std::string VbaProject::Path(const std::string& name) const { return Join(root_, name); }

// Reads in a fixed order: the dir stream first, since its code page decodes the PROJECT lines and
// the names, then each module stream listed in dir. original_, stream_paths_ and modules_ are
// filled in step with dir_.modules, so index i means the same module in all four.
VbaProject VbaProject::Read(const CompoundFile& file, const std::string& root,
                            const std::string& what) {
  VbaProject p;
  p.what_ = what;
  p.root_ = root;
  const std::string dir_path = p.Path("VBA/dir");
  if (!file.IsStream(dir_path)) {
    throw OfficeError(what + ": holds no VBA project (no stream " + dir_path + ")");
  }
  p.dir_ = ParseDir(OvbaDecompress(file.ReadStream(dir_path), what + ": " + dir_path), what);
  const int cp = p.dir_.codepage;

  std::vector<ProjectLine> lines;
  // A missing PROJECT stream leaves no lines: every non-procedural module then becomes a class,
  // and the name stays the default.
  if (file.IsStream(p.Path("PROJECT"))) lines = ProjectLines(file.ReadStream(p.Path("PROJECT")));
  // Only the first Name line counts; quotes around its value are stripped, and an empty result
  // keeps the default.
  for (const ProjectLine& l : lines) {
    if (!text::EqualsNoCase(l.key, "Name")) continue;
    std::string n = Text(l.value, cp);
    if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
    if (!n.empty()) p.name_ = n;
    break;
  }
  // Case-insensitive match of a key's value against a module name; Document values are cut at
  // their first '/', so only the part before it is compared.
  const auto listed = [&](const std::string& key, const std::string& name) {
    for (const ProjectLine& l : lines) {
      if (!text::EqualsNoCase(l.key, key)) continue;
      std::string value = Text(l.value, cp);
      if (key == "Document") value = value.substr(0, value.find('/'));
      if (text::EqualsNoCase(value, name)) return true;
    }
    return false;
  };

  for (const DirModule& m : p.dir_.modules) {
    ModuleRecord r;
    r.name = m.name_unicode.empty() ? Text(m.name, cp) : Utf16LeToUtf8(m.name_unicode);
    // Office finds the stream by its Unicode name when there is one.
    const std::string stream = m.stream_name_unicode.empty()
                                   ? Text(m.stream_name, cp)
                                   : Utf16LeToUtf8(m.stream_name_unicode);
    // An empty name, or one with '/', cannot name a single stream inside the VBA storage, so both
    // are refused before any path is built.
    if (stream.empty() || stream.find('/') != std::string::npos) {
      throw OfficeError(what + ": module " + r.name + ": its stream name \"" + stream +
                        "\" cannot name a stream");
    }
    const std::string path = p.Path("VBA/" + stream);
    if (!file.IsStream(path)) {
      throw OfficeError(what + ": module " + r.name + ": its stream " + path + " is missing");
    }
    const std::string bytes = file.ReadStream(path);
    // The offset must point inside the stream: an offset of 1234 in a 1000-byte stream is refused
    // rather than read past.
    if (m.text_offset >= bytes.size()) {
      throw OfficeError(what + ": module " + r.name + ": its text offset " +
                        std::to_string(m.text_offset) + " lies past the end of its stream (" +
                        std::to_string(bytes.size()) + " bytes)");
    }
    // The byte at the offset starts the compressed text, and its two low bits must be 01 before
    // decompression is tried; a wrong offset therefore gives this error rather than garbage
    // source.
    if ((static_cast<unsigned char>(bytes[m.text_offset]) & 0x03) != 0x01) {
      throw OfficeError(what + ": module " + r.name + ": no compressed text at its offset " +
                        std::to_string(m.text_offset) + " (the project is damaged)");
    }
    r.source = OvbaDecompress(std::string_view(bytes).substr(m.text_offset),
                              what + ": module " + r.name);
    // The kind is chosen in order: procedural modules are standard; otherwise a Document line
    // makes a document module, a BaseClass line makes a form, and anything else is a class.
    if (m.procedural) {
      r.kind = ModuleKind::kStandard;
    } else if (listed("Document", r.name)) {
      r.kind = ModuleKind::kDocument;
    } else if (listed("BaseClass", r.name)) {
      r.kind = ModuleKind::kForm;
    } else {
      r.kind = ModuleKind::kClass;
    }
    if (r.kind == ModuleKind::kForm) {
      // The designer storage sits beside VBA under the project root and is named after the
      // module's stream.
      const std::string frame = p.Path(stream + "/\x03VBFrame");
      if (file.IsStream(frame)) r.designer = file.ReadStream(frame);
    }
    p.original_.push_back(r.source);
    p.stream_paths_.push_back(path);
    p.modules_.push_back(std::move(r));
  }
  return p;
}

// Only the text changes here; WriteTo compares it with original_ to decide whether the stream
// needs rewriting.
void VbaProject::SetSource(std::size_t index, std::string source) {
  modules_.at(index).source = std::move(source);
}

std::string VbaProject::AddModule(const std::string& name, ModuleKind kind, std::string source) {
  if (kind != ModuleKind::kStandard && kind != ModuleKind::kClass) {
    throw OfficeError(what_ + ": " + name +
                      ": only standard and class modules can be added to a document");
  }
  // Names are compared case-insensitively, so while "Module1" is taken, a request for "module1"
  // becomes "module11".
  std::string free = name;
  const auto taken = [&](const std::string& n) {
    return std::any_of(modules_.begin(), modules_.end(),
                       [&](const ModuleRecord& m) { return text::EqualsNoCase(m.name, n); });
  };
  while (taken(free)) free += "1";
  // The name must be encodable, since WriteTo writes it in the code page into dir, PROJECT and
  // PROJECTwm.
  if (!EncodeCodepage(free, codepage())) {
    throw OfficeError(what_ + ": module name " + free + " cannot be written in code page " +
                      std::to_string(codepage()));
  }
  ModuleRecord r;
  r.name = free;
  r.kind = kind;
  r.source = std::move(source);
  // Added modules get no entry in original_ or stream_paths_; WriteTo tells them apart by an index
  // at or past original_.size().
  modules_.push_back(std::move(r));
  return free;
}

// Any added module makes the sizes differ; otherwise each source is compared byte for byte with
// what Read found.
bool VbaProject::changed() const {
  if (modules_.size() != original_.size()) return true;
  for (std::size_t i = 0; i < original_.size(); ++i) {
    if (modules_[i].source != original_[i]) return true;
  }
  return false;
}

void VbaProject::WriteTo(CompoundFile& file) const {
  if (!changed()) return;
  // A copy of dir_, so the method stays const and writing the same project twice gives the same
  // result.
  DirStream dir = dir_;
  for (std::size_t i = 0; i < original_.size(); ++i) {
    // A changed module's stream is replaced whole by the compressed source at offset 0, dropping
    // whatever came before its text.
    if (modules_[i].source == original_[i]) continue;
    file.WriteStream(stream_paths_[i], OvbaCompress(modules_[i].source));
    SetTextOffset(dir, i, 0);
  }

  const std::string project_path = Path("PROJECT");
  std::string project = file.IsStream(project_path) ? file.ReadStream(project_path) : "";
  const std::string wm_path = Path("PROJECTwm");
  std::string wm = file.IsStream(wm_path) ? file.ReadStream(wm_path) : "";
  // Each new module gets its dir records, its own stream under VBA named after it, a PROJECT line
  // and a PROJECTwm entry. AddDirModule appends in the same order as modules_, so dir module i
  // stays module i.
  for (std::size_t i = original_.size(); i < modules_.size(); ++i) {
    const ModuleRecord& m = modules_[i];
    // Cannot fail here, because AddModule already checked that the name encodes in this code page.
    const std::string mbcs = *EncodeCodepage(m.name, codepage());
    const std::string utf16 = Utf8ToUtf16Le(m.name);
    const bool procedural = m.kind == ModuleKind::kStandard;
    AddDirModule(dir, mbcs, utf16, procedural);
    file.WriteStream(Path("VBA/" + m.name), OvbaCompress(m.source));

    // The PROJECT line goes after the last module line, in the stream's own
    // line separator.
    const std::string eol = project.find("\r\n") != std::string::npos   ? "\r\n"
                            : project.find("\n\r") != std::string::npos ? "\n\r"
                                                                        : "\r\n";
    const std::string line = (procedural ? "Module=" : "Class=") + mbcs + eol;
    // insert ends just after the last ID, Document, Module, Class, BaseClass or Package line
    // before the first section, or at 0 when there is none; after "Module=Module1" a new
    // "Class=Class1" line follows it. The text is scanned again for each module, so a second added
    // module follows the first.
    std::size_t insert = 0;
    std::size_t pos = 0;
    while (pos < project.size()) {
      std::size_t end = project.find(eol, pos);
      if (end == std::string::npos) break;
      const std::string_view l = std::string_view(project).substr(pos, end - pos);
      // Key lines end at the first section header, since later sections hold other settings.
      if (l.starts_with('[')) break;
      const std::string key(l.substr(0, l.find('=')));
      for (const char* k : {"ID", "Document", "Module", "Class", "BaseClass", "Package"}) {
        if (text::EqualsNoCase(key, k)) insert = end + eol.size();
      }
      pos = end + eol.size();
    }
    project.insert(insert, line);

    // PROJECTwm: name and Unicode name pairs, ended by two zero bytes.
    if (wm.size() >= 2) {
      // Inserted before the closing two zero bytes: the code-page name, one zero byte, the
      // UTF-16LE name and two zero bytes, so the list is still ended by that pair.
      wm.insert(wm.size() - 2, mbcs + '\0' + utf16 + std::string(2, '\0'));
    }
  }
  // PROJECT and PROJECTwm change only when modules are added, and a stream that was absent is not
  // created.
  if (modules_.size() > original_.size()) {
    if (!project.empty()) file.WriteStream(project_path, project);
    if (!wm.empty()) file.WriteStream(wm_path, wm);
  }

  // The compiled caches no longer match the source: a version of 0xFFFF makes
  // Office ignore them and compile from the text.
  const std::string cache_path = Path("VBA/_VBA_PROJECT");
  std::string cache = file.IsStream(cache_path) ? file.ReadStream(cache_path) : "";
  // Bytes 5 and 6 of the old stream are kept, and a missing or shorter stream gets a fixed pair
  // instead; the stream is always rewritten as seven bytes.
  std::string reserved3 = cache.size() >= 7 ? cache.substr(5, 2) : std::string("\x03\x00", 2);
  file.WriteStream(cache_path, std::string("\xCC\x61\xFF\xFF\x00", 5) + reserved3);
  // Every child whose name starts with __SRP_, in any case, is removed along with the cache.
  for (const std::string& child : file.Children(Path("VBA"))) {
    if (child.size() >= 6 && text::EqualsNoCase(child.substr(0, 6), "__SRP_")) {
      file.Remove(Path("VBA/" + child));
    }
  }
  // Written last, after every SetTextOffset and AddDirModule call has updated the copy.
  file.WriteStream(Path("VBA/dir"), OvbaCompress(SerializeDir(dir)));
}

bool HasSignatureStreams(const CompoundFile& file, const std::string& root) {
  for (const char* s : kSignatureStreams) {
    // The project root is checked only when it is set, since an empty root would repeat the
    // file-root check.
    if (file.Exists(s) || (!root.empty() && file.Exists(Join(root, s)))) return true;
  }
  return false;
}

void RemoveSignatureStreams(CompoundFile& file, const std::string& root) {
  for (const char* s : kSignatureStreams) {
    if (file.Exists(s)) file.Remove(s);
    if (!root.empty() && file.Exists(Join(root, s))) file.Remove(Join(root, s));
  }
}

}  // namespace trevalo::office
