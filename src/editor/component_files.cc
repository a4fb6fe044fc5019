// Components to and from their exported files: import, load, export, and the
// properties a component's file carries.
#include "editor/editor_error.h"
#include "editor/module_file.h"
#include "editor/vb_component.h"
#include "platform/files.h"
#include "platform/text.h"

namespace trevalo {

namespace {

// Characters outside ASCII that may stand in a name: letters of any script,
// but not the spaces, punctuation and marks that would make a name look like
// something else in a file name or a message.
bool IsWideLetter(char32_t cp) {
  if (cp < 0xC0 || cp == 0xD7 || cp == 0xF7) return false;
  if (cp >= 0x2000 && cp <= 0x206F) return false;  // spaces, dashes, invisible marks
  if (cp >= 0x3000 && cp <= 0x3003) return false;  // ideographic space and stops
  if (cp >= 0xFFF0) return false;                  // specials, the BOM region's neighbours
  return cp != 0xFEFF;
}

// Decodes the code point at s[i] of well-formed UTF-8 and moves i past it.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += n;
  return cp;
}

bool IsAsciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string ReadFile(const std::string& path) {
  try {
    return files::ReadBytes(path);
  } catch (const files::FileError& e) {
    throw EditorError(e.what());
  }
}

std::string Folder(const std::string& path) { return files::DirName(path); }

}  // namespace

bool IsValidIdentifier(std::string_view name) {
  if (name.empty() || !text::IsValidUtf8(name) || text::Length(name) > 31) return false;
  std::size_t i = 0;
  bool first = true;
  while (i < name.size()) {
    const char32_t cp = NextCodePoint(name, i);
    const bool letter = IsAsciiLetter(cp) || IsWideLetter(cp);
    const bool ok = first ? letter : letter || (cp >= '0' && cp <= '9') || cp == '_';
    if (!ok) return false;
    first = false;
  }
  return true;
}

std::string NameFromFileName(std::string_view stem, int type) {
  if (IsValidIdentifier(stem)) return std::string(stem);
  std::string name;
  bool gap = false;  // characters that cannot stand in a name were passed over
  for (std::size_t i = 0; i < stem.size();) {
    const std::size_t n = text::ByteOffset(stem.substr(i), 1);
    const std::string_view ch = stem.substr(i, n);
    i += n;
    bool fits = false;
    if (text::IsValidUtf8(ch)) {
      std::size_t k = 0;
      const char32_t cp = NextCodePoint(ch, k);
      fits = IsAsciiLetter(cp) || IsWideLetter(cp) || (cp >= '0' && cp <= '9') || cp == '_';
    }
    if (!fits) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += ch;
  }
  std::size_t first = 0;
  const char32_t lead = name.empty() ? 0 : NextCodePoint(name, first);
  if (!IsAsciiLetter(lead) && !IsWideLetter(lead)) {
    const char* word = type == kClassModule || type == kDocument ? "Class"
                       : type == kMSForm                         ? "UserForm"
                       : type == kActiveXDesigner                ? "Designer"
                                                                 : "Module";
    name = word + name;
  }
  return std::string(text::LeftChars(name, 31));
}

std::vector<Property> VBComponent::Properties() const {
  std::vector<Property> out{{"Name", name_}};
  const std::vector<HiddenLine> header =
      header_.empty() && !header_read_ ? DefaultHeader(type_, name_, code_->DefaultEol()) : header_;
  for (auto& [key, value] : HeaderProperties(header)) out.push_back({key, value});
  return out;
}

std::string VBComponent::ExportText() const { return SerializeModuleFile(*this, name_); }

void VBComponent::Export(const std::string& path) const {
  const bool with_data = type_ == kMSForm && frx_.has_value();
  const std::string data_file = with_data ? files::Stem(path) + ".frx" : "";
  const std::string bytes = SerializeModuleFile(*this, path, data_file);
  try {
    // The companion first: a form file that names data which is not there
    // would be worse than data that no form file names yet.
    if (with_data) files::WriteAtomic(Folder(path) + "/" + data_file, *frx_);
    files::WriteAtomic(path, bytes);
  } catch (const files::FileError& e) {
    throw EditorError(e.what());
  }
}

namespace {

// A component built from a parsed file, not yet in any collection.
std::unique_ptr<VBComponent> Build(VBComponents* owner, const std::string& path,
                                   ModuleFileData data, const std::string& name, int type) {
  auto c = std::make_unique<VBComponent>(owner, name, type);
  c->SetHeader(std::move(data.header));
  c->SetFileEncoding(data.encoding);
  c->CodeModule().SetStoredLines(std::move(data.code));
  c->CodeModule().SetDefaultEol(std::move(data.default_eol));
  if (!data.form_data_file.empty()) {
    // A form without its data beside it still brings its code in.
    c->SetFormData(files::TryReadBytes(Folder(path) + "/" + data.form_data_file));
  }
  return c;
}

}  // namespace

VBComponent& VBComponents::Import(const std::string& path) {
  ModuleFileData data = ParseModuleFile(ReadFile(path), path);
  const int type = data.type == kDocument ? kClassModule : data.type;
  std::string name = data.name;
  while (Find(name)) {
    if (text::Length(name) + 1 > 31) {
      throw EditorError(path + ": component name \"" + data.name +
                        "\" is taken and no free name of at most 31 characters follows it");
    }
    name += "1";
  }
  return Adopt(Build(this, path, std::move(data), name, type));
}

VBComponent& VBComponents::Load(const std::string& path, std::string* note) {
  VBComponent& c = LoadBytes(ReadFile(path), path, Folder(path), note);
  c.SetSourceFile(path);
  return c;
}

VBComponent& VBComponents::LoadBytes(std::string_view bytes, const std::string& where,
                                     const std::string& folder, std::string* note) {
  ModuleFileData data = ParseModuleFile(bytes, where);
  const std::string wanted = data.name;
  std::string name = wanted;
  // Loading must not fail on a name taken by an earlier file of the folder:
  // every file has to come in, to be listed and written back.
  for (std::size_t ones = 1; Find(name); ++ones) {
    if (ones > 30) {
      throw EditorError(where + ": component name \"" + wanted +
                        "\" is taken and so is every "
                        "name made from it by appending \"1\"");
    }
    name = std::string(text::LeftChars(wanted, 31 - ones)) + std::string(ones, '1');
  }
  if (note) {
    note->clear();
    if (data.named_by_file && wanted != files::Stem(where)) {
      *note = where +
              ": no Attribute VB_Name line and the file name is not a component name; "
              "named \"" +
              wanted + "\"";
    }
    if (name != wanted) {
      *note += std::string(note->empty() ? where + ": " : "; ") + "the name \"" + wanted +
               "\" is taken by an earlier file; loaded as \"" + name + "\"";
    }
  }
  const int type = data.type;
  return Adopt(Build(this, folder + "/" + files::BaseName(where), std::move(data), name, type));
}

}  // namespace trevalo
