// Office documents on the command line. A module comes into the editor as
// the module file the editor would export for it (a class or document module
// with its VERSION block, a form with its designer text), so that every
// command treats it as it treats a file; on the way back the module keeps its
// own Attribute lines as stored, and only its code is taken from the editor.
#include "cli/office_project.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <set>

#include "cli/diff.h"
#include "cli/format_command.h"
#include "cli/format_inputs.h"
#include "cli/session.h"
#include "editor/editor_error.h"
#include "editor/vb_component.h"
#include "editor/vbe.h"
#include "office/codepage.h"
#include "office/office_document.h"
#include "office/office_error.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/text.h"
#include "settings/settings_file.h"

namespace trevalo::cli {

namespace {

// Set through SetRemoveSignature and read by Bytes at save time, so one choice applies to every
// DocumentProject in the run.
bool remove_signature = false;

// Written as the VB_Base value of a new class or document module whose export has no VB_Base line;
// the double quotes belong to the value.
constexpr const char* kClassBase = "\"0{FCFB3D2A-A0FA-1068-A738-08002B3371B5}\"";
// Used only in the three-line form header built when a form's designer stream yields no lines.
constexpr const char* kFormDesigner = "{C62A69F0-16DC-11CE-9E98-00AA00574A4F}";

// A line of a header being put together, with its own text.
struct Line {
  // The line's text without its ending; eol is the ending it is joined with when the header string
  // is put together.
  std::string text;
  std::string eol;
};

// Leading blanks are skipped and the keyword is matched without case, so "  attribute VB_Name = 1"
// counts as an attribute line.
bool IsAttribute(std::string_view line) {
  return text::StartsWithNoCase(text::LTrim(line), "Attribute ");
}

// "VB_Name" of "Attribute VB_Name = ...".
std::string AttributeName(std::string_view line) {
  // substr(10) drops the ten characters of "Attribute ", so the line must be one IsAttribute
  // accepted; the name is what precedes the first "=", trimmed: "Attribute VB_Name = \"M\"" gives
  // "VB_Name".
  std::string rest = text::Trim(text::LTrim(line).substr(10));
  return text::Trim(std::string_view(rest).substr(0, rest.find('=')));
}

// Maps each byte to the code point of the same value, the mapping Utf8ToLatin1 below undoes. No
// byte is rejected, which is why undecodable text falls back to it.
std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) AppendUtf8(out, c);
  return out;
}

// The inverse of Latin1ToUtf8; nullopt for a character past U+00FF.
std::optional<std::string> Utf8ToLatin1(std::string_view utf8) {
  // Accepts ASCII and two-byte sequences with a lead from C0 to C3; anything longer returns
  // nullopt. Example: C3 A9 gives ((0xC3 & 3) << 6) | (0xA9 & 0x3F) = 0xE9.
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c & 0xE0) == 0xC0 && c <= 0xC3 && i + 1 < utf8.size()) {
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Bytes in `enc` as UTF-8.
std::string ToUtf8(std::string_view bytes, const Encoding& enc) {
  // UTF-8 text loses a leading byte order mark; legacy text is decoded with its code page and,
  // when that fails, read one byte per character; kBytes text is always read byte per character.
  switch (enc.kind) {
    case Encoding::Kind::kUtf8:
      return std::string(bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes);
    case Encoding::Kind::kLegacy:
      if (auto t = office::DecodeCodepage(bytes, enc.codepage)) return *t;
      return Latin1ToUtf8(bytes);
    case Encoding::Kind::kBytes:
      return Latin1ToUtf8(bytes);
  }
  // Reached only for a kind outside the three cases; the bytes come back unchanged.
  return std::string(bytes);
}

// The code pages the editor's file layer reads and writes itself.
bool FileLayerHas(int codepage) { return codepage != 10000 && codepage != 65001; }

// The location is prefixed only when the message does not already start with it, so no message
// reads "doc.xlsm: doc.xlsm: ...".
std::string UsageMessage(const std::string& where, const std::exception& e) {
  const std::string what = e.what();
  return what.starts_with(where) ? what : where + ": " + what;
}

}  // namespace

// A folder whose name looks like a document is not taken as one.
bool IsDocumentPath(const std::string& path) {
  return office::IsOfficeDocumentPath(path) && !files::IsDirectory(path);
}

void SetRemoveSignature(bool remove) { remove_signature = remove; }

// Read and parse failures both become UsageError. For each module record the constructor builds
// the module file the editor imports, plus the stored header bytes that go back unchanged on
// writing.
DocumentProject::DocumentProject(const std::string& path) : path_(path) {
  std::string bytes;
  try {
    bytes = files::ReadBytes(path);
  } catch (const files::FileError& e) {
    throw UsageError(e.what());
  }
  try {
    document_ = std::make_unique<office::OfficeDocument>(
        office::OfficeDocument::Open(std::move(bytes), path));
  } catch (const office::OfficeError& e) {
    throw UsageError(UsageMessage(path, e));
  }
  const office::VbaProject& project = document_->project();
  const int cp = project.codepage();
  for (const office::ModuleRecord& r : project.modules()) {
    Module m;
    m.source = r.source;
    std::string text;
    // Decodable text gets the legacy encoding when the file layer handles the code page, and UTF-8
    // otherwise; either way m.text below is UTF-8.
    if (auto t = office::DecodeCodepage(r.source, cp)) {
      text = *t;
      m.encoding = FileLayerHas(cp) ? Encoding{Encoding::Kind::kLegacy, cp, false}
                                    : Encoding{Encoding::Kind::kUtf8, 0, false};
    } else {
      // Text the code page cannot read is kept one byte per character, so
      // that it comes back as it was.
      text = Latin1ToUtf8(r.source);
      m.byte_view = true;
      m.encoding = Encoding{Encoding::Kind::kBytes, 0, false};
    }
    // lines is the decoded text, raw the stored bytes. The header is counted on lines and the same
    // number of raw lines is copied verbatim, so the stream's Attribute lines return byte for
    // byte.
    const std::vector<text::LineView> lines = text::SplitKeepingEndings(text);
    const std::vector<text::LineView> raw = text::SplitKeepingEndings(r.source);
    // The header is only the leading run of Attribute lines; the first other line ends it.
    std::size_t header = 0;
    while (header < lines.size() && IsAttribute(lines[header].text)) ++header;
    // CRLF is used when no line has an ending, so every built header line ends the same way.
    const std::string eol(text::FirstLineEnding(lines, "\r\n"));
    for (std::size_t k = 0; k < header && k < raw.size(); ++k) {
      m.stream_header.append(raw[k].text).append(raw[k].eol);
    }
    // A header line as shown, with the module's line ending when it has none.
    const auto shown_line = [&](const text::LineView& l) {
      return Line{std::string(l.text), std::string(l.eol.empty() ? eol : l.eol)};
    };
    std::vector<Line> shown;
    // Appends only the header attributes named in kShown, in header order; all other attributes
    // stay only in stream_header and never reach the editor.
    const auto exported_attributes = [&] {
      static const char* const kShown[] = {"VB_Name", "VB_GlobalNameSpace", "VB_Creatable",
                                           "VB_PredeclaredId", "VB_Exposed"};
      for (std::size_t k = 0; k < header; ++k) {
        const std::string name = AttributeName(lines[k].text);
        for (const char* s : kShown) {
          if (text::EqualsNoCase(name, s)) {
            shown.push_back(shown_line(lines[k]));
          }
        }
      }
    };
    // A standard module shows its whole header. A class or document module gets a fixed VERSION
    // block and the kShown attributes. A form gets its designer text, then those attributes.
    switch (r.kind) {
      case office::ModuleKind::kStandard:
        for (std::size_t k = 0; k < header; ++k) {
          shown.push_back(shown_line(lines[k]));
        }
        break;
      case office::ModuleKind::kClass:
      case office::ModuleKind::kDocument:
        for (const char* t : {"VERSION 1.0 CLASS", "BEGIN", "  MultiUse = -1  'True", "END"}) {
          shown.push_back({t, eol});
        }
        exported_attributes();
        break;
      case office::ModuleKind::kForm: {
        std::string designer = r.designer;
        std::string designer_text;
        if (auto t = office::DecodeCodepage(designer, cp)) {
          designer_text = *t;
        } else {
          designer_text = Latin1ToUtf8(designer);
        }
        const std::vector<text::LineView> d = text::SplitKeepingEndings(designer_text);
        if (d.empty()) {
          shown.push_back({"VERSION 5.00", eol});
          shown.push_back({"Begin " + std::string(kFormDesigner) + " " + r.name, eol});
          shown.push_back({"End", eol});
        }
        for (const text::LineView& l : d) shown.push_back(shown_line(l));
        exported_attributes();
        break;
      }
    }
    // header_utf8 is kept because CodeBytes later demands that the editor's export start with
    // exactly these bytes.
    for (const Line& l : shown) m.header_utf8 += l.text + l.eol;
    // The editor imports the shown header followed by every line after the stored attribute run.
    m.text = m.header_utf8;
    for (std::size_t k = header; k < lines.size(); ++k) {
      m.text.append(lines[k].text).append(lines[k].eol);
    }
    modules_.push_back(std::move(m));
  }
  // Collect treats any index at or beyond read_count_ as a module added after reading.
  read_count_ = modules_.size();
  // written_ starts as the stored sources, so unsaved() is false until some source changes.
  for (const office::ModuleRecord& r : project.modules()) written_.push_back(r.source);
}

DocumentProject::~DocumentProject() = default;

const std::string& DocumentProject::module_name(std::size_t i) const {
  return document_->project().modules().at(i).name;
}

// Components are loaded in module order, so components_[i] pairs with modules_[i] and with record
// i; clearing first lets a repeated Load rebuild that pairing.
VBProject& DocumentProject::Load(VBE& vbe) {
  const std::string abs = files::AbsolutePath(path_);
  VBProject& project = vbe.AddProject(document_->project().name(), abs);
  components_.clear();
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    const std::string where = path_ + ":" + module_name(i);
    try {
      VBComponent& c = project.VBComponents().LoadBytes(modules_[i].text, where, files::DirName(abs));
      // Exports then produce bytes in the encoding chosen in the constructor, which CodeBytes
      // relies on.
      c.SetFileEncoding(modules_[i].encoding);
      components_.push_back(&c);
    } catch (const EditorError& e) {
      throw UsageError(UsageMessage(where, e));
    }
  }
  return project;
}

// The header is encoded like the export, required as its prefix and cut off. For non-UTF-8
// encodings the rest is already in stored form; for UTF-8 it is turned back into code page bytes.
std::string DocumentProject::CodeBytes(const Module& m, const std::string& exported,
                                       const Encoding& enc, const std::string& where) const {
  std::string header;
  try {
    header = Encode(m.header_utf8, enc);
  } catch (const EncodingError& e) {
    throw UsageError(where + ": " + e.what());
  }
  // Example: if formatting rewrote an Attribute line or the VERSION block, the export no longer
  // starts with the header and the module is refused rather than losing that change.
  if (!exported.starts_with(header)) {
    throw UsageError(where + ": the module's header changed; a document keeps its modules' "
                             "attributes as stored");
  }
  const std::string code = exported.substr(header.size());
  if (enc.kind != Encoding::Kind::kUtf8) return code;
  const int cp = document_->project().codepage();
  // Byte-view modules go back one byte per character, the reverse of how the constructor read
  // them, so bytes the code page could not decode come back unchanged.
  auto bytes = m.byte_view ? Utf8ToLatin1(code) : office::EncodeCodepage(code, cp);
  if (!bytes) {
    throw UsageError(where + ": the text holds a character that code page " +
                     std::to_string(cp) + " cannot hold");
  }
  return *bytes;
}

// The new source is the stored header bytes plus the code after the shown header of utf8; any
// attribute text in utf8 is only checked, never stored.
void DocumentProject::SetEditorText(std::size_t i, const std::string& utf8) {
  const std::string where = path_ + ":" + module_name(i);
  const std::string code = CodeBytes(modules_[i], utf8, Encoding{}, where);
  document_->project().SetSource(i, modules_[i].stream_header + code);
}

std::string DocumentProject::stored_source(std::size_t i) const {
  return document_->project().modules().at(i).source;
}

namespace {

// A new component's module text as a module stream holds it: its Attribute
// lines without the VERSION block of its file, a class with the base
// attribute Office gives every class.
std::string NewModuleSource(const VBComponent& c, int codepage, const std::string& where) {
  // The export is first turned into UTF-8 with the component's own file encoding, so that the code
  // page encoding at the end sees text.
  const std::string utf8 = ToUtf8(c.ExportText(), c.FileEncoding());
  const std::vector<text::LineView> lines = text::SplitKeepingEndings(utf8);
  const std::string eol(text::FirstLineEnding(lines, "\r\n"));
  std::size_t k = 0;
  std::string out;
  if (c.Type() != kStdModule) {
    // Skip the VERSION line and the BEGIN ... END block.
    while (k < lines.size() && !IsAttribute(lines[k].text)) ++k;
  }
  bool base = false, derived = false, customizable = false;
  std::size_t end = k;
  // Scans the contiguous Attribute run, noting which of the three Office attributes it already
  // holds.
  while (end < lines.size() && IsAttribute(lines[end].text)) {
    const std::string n = AttributeName(lines[end].text);
    base = base || n == "VB_Base";
    derived = derived || n == "VB_TemplateDerived";
    customizable = customizable || n == "VB_Customizable";
    ++end;
  }
  for (std::size_t j = k; j < end; ++j) {
    out.append(lines[j].text).append(lines[j].eol.empty() ? eol : lines[j].eol);
    // VB_Base goes right after VB_Name and only when missing. Example: a class exporting only
    // "Attribute VB_Name = \"C\"" gains VB_Base after it, then VB_TemplateDerived and
    // VB_Customizable set to False after the run.
    if (c.Type() != kStdModule && !base && AttributeName(lines[j].text) == "VB_Name") {
      out += std::string("Attribute VB_Base = ") + kClassBase + eol;
    }
  }
  if (c.Type() != kStdModule) {
    if (!derived) out += "Attribute VB_TemplateDerived = False" + eol;
    if (!customizable) out += "Attribute VB_Customizable = False" + eol;
  }
  // Lines after the attribute run are copied with their own endings.
  for (std::size_t j = end; j < lines.size(); ++j) out.append(lines[j].text).append(lines[j].eol);
  auto bytes = office::EncodeCodepage(out, codepage);
  if (!bytes) {
    throw UsageError(where + ": the text holds a character that code page " +
                     std::to_string(codepage) + " cannot hold");
  }
  return *bytes;
}

}  // namespace

// Removed components are refused before any source is set, so a refused call leaves every source
// as it was. Tracked components are then written back, and untracked ones appended as new modules.
void DocumentProject::Collect(const VBProject& project) {
  office::VbaProject& vba = document_->project();
  std::set<const VBComponent*> present;
  for (const auto& c : project.VBComponents()) present.insert(c.get());
  for (std::size_t i = 0; i < components_.size(); ++i) {
    if (!present.count(components_[i])) {
      throw UsageError(path_ + ": module " + module_name(i) +
                       " was removed; modules are not removed from a document");
    }
  }
  for (std::size_t i = 0; i < components_.size(); ++i) {
    const VBComponent& c = *components_[i];
    const std::string where = path_ + ":" + c.Name();
    // Modules appended by an earlier Collect have an empty Module with no header to compare, so
    // their whole source is rebuilt from the export.
    if (i >= read_count_) {
      vba.SetSource(i, NewModuleSource(c, vba.codepage(), where));
      continue;
    }
    std::string exported;
    try {
      exported = c.ExportText();
    } catch (const std::exception& e) {
      throw UsageError(UsageMessage(path_, e));
    }
    vba.SetSource(i, modules_[i].stream_header + CodeBytes(modules_[i], exported,
                                                           c.FileEncoding(), where));
  }
  // Components not tracked are new. A document module is stored as a class, a form is refused, and
  // modules_ and components_ grow together so index i still matches record i.
  for (const auto& c : project.VBComponents()) {
    if (std::find(components_.begin(), components_.end(), c.get()) != components_.end()) continue;
    const std::string where = path_ + ":" + c->Name();
    office::ModuleKind kind;
    if (c->Type() == kStdModule) {
      kind = office::ModuleKind::kStandard;
    } else if (c->Type() == kClassModule || c->Type() == kDocument) {
      kind = office::ModuleKind::kClass;
    } else {
      throw UsageError(where + ": forms cannot be added to a document");
    }
    try {
      // A taken name gets "1" appended as the editor does on import; the
      // component already carries a free name, so it keeps it.
      vba.AddModule(c->Name(), kind, NewModuleSource(*c, vba.codepage(), where));
      modules_.push_back(Module{});
      components_.push_back(c.get());
    } catch (const office::OfficeError& e) {
      throw UsageError(UsageMessage(path_, e));
    }
  }
}

// The project's own changed flag; Write instead uses unsaved, which compares against the last
// written sources.
bool DocumentProject::changed() const { return document_->project().changed(); }

// A different module count or any differing source means the file on disk is out of date.
bool DocumentProject::unsaved() const {
  const auto& now = document_->project().modules();
  if (now.size() != written_.size()) return true;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i].source != written_[i]) return true;
  }
  return false;
}

// An unchanged document returns the file's own bytes, so nothing is re-saved and remove_signature
// has no effect.
std::string DocumentProject::Bytes() const {
  if (!changed()) return files::ReadBytes(path_);
  try {
    return document_->Save(remove_signature);
  } catch (const office::OfficeError& e) {
    throw UsageError(UsageMessage(path_, e));
  }
}

// After a write written_ is refreshed, so a second Write with no new changes does nothing.
void DocumentProject::Write() {
  if (!unsaved()) return;
  const std::string bytes = Bytes();
  try {
    files::WriteAtomic(path_, bytes);
  } catch (const files::FileError& e) {
    throw UsageError(e.what());
  }
  written_.clear();
  for (const auto& r : document_->project().modules()) written_.push_back(r.source);
}

// "-" names standard input and never counts as a document.
bool NamesDocuments(const std::vector<std::string>& names) {
  return std::any_of(names.begin(), names.end(),
                     [](const std::string& n) { return n != "-" && IsDocumentPath(n); });
}

// Every argument check runs before any document is opened, so a mixed list or a bad flag reads
// nothing.
int RunFormatDocuments(const FormatOptions& o) {
  for (const std::string& n : o.files) {
    if (n == "-" || !IsDocumentPath(n)) {
      throw UsageError(n + ": format takes either Office documents or module files, not both");
    }
  }
  if (o.line_given) throw UsageError("--line applies to module files, not to Office documents");
  // At most one mode may be chosen; with none the result goes to standard output, which takes a
  // single document.
  if (int(o.in_place) + int(o.check) + int(o.diff) > 1) {
    throw UsageError("-i, --check and --diff cannot be combined");
  }
  const bool to_stdout = !o.in_place && !o.check && !o.diff;
  if (to_stdout && o.files.size() > 1) {
    throw UsageError("the new bytes of only one document can go to standard output; use -i");
  }
  std::vector<std::unique_ptr<DocumentProject>> docs;
  // All documents are opened first, so one unreadable document stops the run before any
  // formatting.
  for (const std::string& n : o.files) docs.push_back(std::make_unique<DocumentProject>(n));

  // Each document takes the settings that apply in its folder, as module
  // files do.
  SettingsSearch search;
  for (auto& d : docs) {
    // An explicit settings file overrides the per-folder search for every document.
    const std::string settings = o.settings.empty() ? search.ForPath(d->path()) : o.settings;
    Session session(std::cerr, settings);
    if (!qv_ReadUserSection()) {
      throw UsageError("cannot read the settings file " + SettingsFilePath() +
                       " (missing, or without a [UserSection] with entries)");
    }
    for (std::size_t i = 0; i < d->size(); ++i) {
      const std::string where = d->path() + ":" + d->module_name(i);
      try {
        // SetEditorText refuses the result when formatting changed the module's header.
        d->SetEditorText(i, FormatFileBytes(session.vbe(), where, d->editor_text(i), o));
      } catch (const UsageError&) {
        throw;
      } catch (const std::exception& e) {
        throw UsageError(UsageMessage(where, e));
      }
    }
  }

  int status = 0;
  // Lists each changed document and returns 1; nothing is written.
  if (o.check) {
    for (const auto& d : docs) {
      if (d->changed()) {
        std::cout << d->path() << "\n";
        status = 1;
      }
    }
  } else if (o.diff) {
    for (const auto& d : docs) {
      for (std::size_t i = 0; i < d->size(); ++i) {
        // Each module's diff runs from its source as first read to its source now.
        std::cout << UnifiedDiff(d->original_source(i), d->stored_source(i),
                                 d->path() + ":" + d->module_name(i));
      }
    }
  } else if (o.in_place) {
    // Every document is made before any is written: a signed one stops the
    // run with nothing changed.
    std::vector<std::pair<const DocumentProject*, std::string>> out;
    // Unchanged documents are left out, so their files are not rewritten.
    for (const auto& d : docs) {
      if (d->changed()) out.emplace_back(d.get(), d->Bytes());
    }
    for (const auto& [d, bytes] : out) {
      try {
        files::WriteAtomic(d->path(), bytes);
      } catch (const files::FileError& e) {
        throw UsageError(e.what());
      }
    }
  } else {
    // Prints the single document's bytes; unchanged, these are the file as read from disk.
    std::cout << docs.front()->Bytes();
  }
  std::cout.flush();
  return status;
}

// Each prefix of dir is created in turn: "out/a/b" makes "out", "out/a", then "out/a/b". A leading
// "/" gives an empty prefix, which is skipped.
void ExportTo(const VBProject& project, const std::string& dir) {
  // Made folder by folder, as mkdir -p would.
  std::string made;
  std::size_t pos = 0;
  while (pos <= dir.size()) {
    std::size_t next = dir.find('/', pos);
    if (next == std::string::npos) next = dir.size();
    made = dir.substr(0, next);
    if (!made.empty() && !files::IsDirectory(made)) {
      try {
        files::MakeDirectory(made);
      } catch (const files::FileError& e) {
        throw UsageError(e.what());
      }
    }
    pos = next + 1;
  }
  for (const auto& c : project.VBComponents()) {
    try {
      // The file name is the component's name plus the extension for its type.
      c->Export(dir + "/" + c->Name() + ExtensionFor(c->Type()));
    } catch (const EditorError& e) {
      throw UsageError(e.what());
    }
  }
}

}  // namespace trevalo::cli

namespace trevalo::cli {

// A Session member kept here with the rest of the document handling.
VBProject& Session::LoadDocument(const std::string& path) {
  // Loading the same document twice is refused by absolute path. The DocumentProject is kept in
  // loaded_ under its project. When no code pane is active, the component returned by Item(1) is
  // activated so pane-bound commands have one.
  const std::string abs = files::AbsolutePath(path);
  for (const auto& [p, l] : loaded_) {
    if (l.dir == abs) throw UsageError(path + ": this document is already loaded");
  }
  auto document = std::make_shared<DocumentProject>(path);
  VBProject& project = document->Load(vbe_);
  loaded_[&project] = Loaded{abs, {}, document};
  if (!vbe_.HasActiveCodePane() && project.VBComponents().Count() > 0) {
    Activate(project.VBComponents().Item(1));
  }
  return project;
}

}  // namespace trevalo::cli
