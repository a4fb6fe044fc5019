// Reading and writing exported module files. The header and the Attribute
// lines the editor hides are kept as they were read, line endings included,
// so that a file that was not changed is written back with the same bytes.
#include "editor/module_file.h"

#include <algorithm>

#include "editor/editor_error.h"
#include "editor/vb_component.h"
#include "platform/files.h"
#include "platform/text.h"

namespace trevalo {

namespace {

constexpr std::string_view kFormDesigner = "{C62A69F0-16DC-11CE-9E98-00AA00574A4F}";

// The blank-separated words of a line.
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < s.size()) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
    std::size_t start = pos;
    while (pos < s.size() && s[pos] != ' ') ++pos;
    if (pos > start) out.emplace_back(s.substr(start, pos - start));
  }
  return out;
}

std::string FirstWord(std::string_view s) {
  std::vector<std::string> w = Words(s);
  return w.empty() ? std::string() : w.front();
}

bool IsAttributeLine(std::string_view line) {
  return text::StartsWithNoCase(text::LTrim(line), "Attribute ");
}

// +1 for a line that opens a header block, -1 for one that closes it.
int BlockStep(std::string_view trimmed) {
  const std::string word = FirstWord(trimmed);
  if (text::EqualsNoCase(word, "Begin") || text::EqualsNoCase(word, "BeginProperty")) return 1;
  if (text::EqualsNoCase(word, "End") || text::EqualsNoCase(word, "EndProperty")) return -1;
  return 0;
}

// "Object = ..." lines name the control libraries a form uses.
bool IsObjectLine(std::string_view trimmed) {
  if (!text::EqualsNoCase(FirstWord(trimmed), "Object")) return false;
  return text::LTrim(trimmed.substr(6)).starts_with('=');
}

// "Key = Value" with both sides trimmed.
bool SplitAssignment(std::string_view line, std::string* key, std::string* value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  *key = text::Trim(line.substr(0, eq));
  *value = text::Trim(line.substr(eq + 1));
  return !key->empty();
}

bool ParseAttribute(std::string_view line, std::string* name, std::string* value) {
  if (!IsAttributeLine(line)) return false;
  return SplitAssignment(text::LTrim(line).substr(10), name, value);
}

std::string Unquote(const std::string& s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// Where the parts of a header stand.
struct HeaderLayout {
  std::vector<std::string> version;       // words of the VERSION line
  long designer_begin = -1;               // the "Begin {GUID} Name" line
  std::string designer_guid;
  long data_file_line = -1;               // the OleObjectBlob line of that block
  std::vector<long> designer_properties;  // its other top-level property lines
  std::vector<long> attributes;           // Attribute lines outside blocks
  long name_line = -1;                    // Attribute VB_Name
};

HeaderLayout Analyze(const std::vector<HiddenLine>& header) {
  HeaderLayout h;
  int depth = 0;
  bool in_designer = false;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const long index = static_cast<long>(i);
    const std::string t = text::Trim(header[i].text);
    const int step = BlockStep(t);
    if (depth == 0) {
      if (step == 1) {
        depth = 1;
        std::vector<std::string> w = Words(t);
        in_designer = h.designer_begin < 0 && w.size() >= 2 && w[1].starts_with('{');
        if (in_designer) {
          h.designer_begin = index;
          h.designer_guid = w[1];
        }
      } else if (IsAttributeLine(header[i].text)) {
        h.attributes.push_back(index);
        std::string name, value;
        if (h.name_line < 0 && ParseAttribute(header[i].text, &name, &value) &&
            text::EqualsNoCase(name, "VB_Name"))
          h.name_line = index;
      } else if (h.version.empty() && text::EqualsNoCase(FirstWord(t), "VERSION")) {
        h.version = Words(t);
      }
      continue;
    }
    if (step != 0) {
      depth += step;
      if (depth == 0) in_designer = false;
      continue;
    }
    std::string key, value;
    if (in_designer && depth == 1 && SplitAssignment(t, &key, &value)) {
      if (text::EqualsNoCase(key, "OleObjectBlob")) {
        if (h.data_file_line < 0) h.data_file_line = index;
      } else {
        h.designer_properties.push_back(index);
      }
    }
  }
  return h;
}

std::string AttributeValue(const std::vector<HiddenLine>& header, const HeaderLayout& h,
                           std::string_view wanted, bool* found) {
  *found = false;
  for (long i : h.attributes) {
    std::string name, value;
    if (ParseAttribute(header[i].text, &name, &value) && text::EqualsNoCase(name, wanted)) {
      *found = true;
      return value;
    }
  }
  return "";
}

// The quoted file name in an OleObjectBlob line ("" when none).
std::string QuotedFileName(std::string_view line) {
  const std::size_t eq = line.find('=');
  const std::size_t q1 = line.find('"', eq == std::string_view::npos ? 0 : eq);
  if (q1 == std::string_view::npos) return "";
  const std::size_t q2 = line.find('"', q1 + 1);
  if (q2 == std::string_view::npos) return "";
  return std::string(line.substr(q1 + 1, q2 - q1 - 1));
}

std::string WithDataFile(const std::string& line, const std::string& file) {
  const std::size_t eq = line.find('=');
  const std::size_t q1 = line.find('"', eq == std::string::npos ? 0 : eq);
  if (q1 == std::string::npos) return line;
  const std::size_t q2 = line.find('"', q1 + 1);
  if (q2 == std::string::npos) return line;
  return line.substr(0, q1 + 1) + file + line.substr(q2);
}

// The Attribute VB_Name line naming `name`; unchanged when it already does.
std::string WithQuotedValue(const std::string& line, const std::string& value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return line;
  std::size_t v = line.find_first_not_of(' ', eq + 1);
  if (v == std::string::npos) v = line.size();
  if (Unquote(text::RTrim(std::string_view(line).substr(v))) == value) return line;
  return line.substr(0, v) + "\"" + value + "\"";
}

// The "Begin {GUID} Name" line naming `name`, blanks around the name kept.
std::string WithDesignerName(const std::string& line, const std::string& name) {
  const std::size_t close = line.find('}');
  if (close == std::string::npos) return line;
  std::size_t p = line.find_first_not_of(' ', close + 1);
  if (p == std::string::npos) p = line.size();
  const std::size_t name_end = p + text::RTrim(std::string_view(line).substr(p)).size();
  if (line.compare(p, name_end - p, name) == 0) return line;
  const std::string gap = p == close + 1 ? " " : "";
  return line.substr(0, p) + gap + name + line.substr(name_end);
}

// Number of header lines: leading blank lines, the VERSION line, BEGIN ... END
// and designer blocks, Object lines, then the Attribute lines. The first
// line after those attributes that is not one starts the code.
std::size_t HeaderLength(const std::vector<text::LineView>& lines) {
  std::size_t i = 0;
  int depth = 0;
  bool in_attributes = false;
  for (; i < lines.size(); ++i) {
    const std::string t = text::Trim(lines[i].text);
    if (depth > 0) {
      depth += BlockStep(t);
      continue;
    }
    const bool attribute = IsAttributeLine(lines[i].text);
    if (in_attributes) {
      if (!attribute) break;
      continue;
    }
    if (attribute) {
      in_attributes = true;
      continue;
    }
    if (t.empty() || text::EqualsNoCase(FirstWord(t), "VERSION") || IsObjectLine(t)) continue;
    if (BlockStep(t) == 1) {
      depth = 1;
      continue;
    }
    break;
  }
  return i;
}

// The procedure an orphaned "Attribute Foo.VB_..." line belongs to ("" when
// the line is not of that form).
std::string AttributeTarget(std::string_view line) {
  if (!IsAttributeLine(line)) return "";
  const std::string rest = text::LTrim(text::LTrim(line).substr(10));
  const std::size_t dot = rest.find('.');
  if (dot == std::string::npos || dot == 0) return "";
  if (!text::StartsWithNoCase(std::string_view(rest).substr(dot + 1), "VB_")) return "";
  const std::string name = rest.substr(0, dot);
  return name.find(' ') == std::string::npos ? name : "";
}

// True when the last code line continues: the next line is part of its
// statement, even one that starts with "Attribute ", and so stays visible.
bool RunsOn(const std::vector<StoredLine>& code) {
  return !code.empty() && text::Continues(code.back().text);
}

}  // namespace

ModuleFileData ParseModuleFile(std::string_view bytes, const std::string& where) {
  if (bytes.find('\0') != std::string_view::npos) {
    throw EditorError(where + ": not a module file (binary data)");
  }
  DecodedText decoded = DecodeEditorFile(bytes);
  // The lines point into the decoded text: they are copied once, into the
  // component, and not first into a list of their own.
  std::vector<text::LineView> lines = text::SplitKeepingEndings(decoded.utf8);

  ModuleFileData data;
  data.encoding = decoded.encoding;
  data.default_eol = std::string(text::FirstLineEnding(lines, data.default_eol));

  const std::size_t header_length = HeaderLength(lines);
  data.code.reserve(lines.size() - std::min(header_length, lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const text::LineView& l = lines[i];
    if (i < header_length) {
      data.header.push_back({std::string(l.text), std::string(l.eol)});
    } else if (IsAttributeLine(l.text) && !RunsOn(data.code)) {
      HiddenLine h{std::string(l.text), std::string(l.eol)};
      if (data.code.empty()) {
        data.header.push_back(std::move(h));
      } else {
        data.code.back().hidden_after.push_back(std::move(h));
      }
    } else {
      data.code.push_back({std::string(l.text), std::string(l.eol), {}});
    }
  }

  // Only the header's own attributes name the component: an Attribute line
  // deep in the code is hidden, but it names nothing.
  std::vector<HiddenLine> header_only(data.header.begin(),
                                      data.header.begin() +
                                          std::min(header_length, data.header.size()));
  const HeaderLayout h = Analyze(header_only);
  const bool has_version = !h.version.empty();
  if (h.name_line >= 0) {
    std::string key, value;
    ParseAttribute(data.header[h.name_line].text, &key, &value);
    data.name = Unquote(value);
    if (!IsValidIdentifier(data.name)) {
      throw EditorError(where + ": component name \"" + data.name +
                        "\" is not a valid VBA identifier");
    }
  }

  if (has_version && h.version.size() >= 3 && text::EqualsNoCase(h.version[1], "1.0") &&
      text::EqualsNoCase(h.version[2], "CLASS")) {
    bool base = false, predeclared = false, exposed = false;
    AttributeValue(header_only, h, "VB_Base", &base);
    const std::string predeclared_value =
        AttributeValue(header_only, h, "VB_PredeclaredId", &predeclared);
    const bool is_predeclared = text::EqualsNoCase(predeclared_value, "True");
    const bool is_exposed =
        text::EqualsNoCase(AttributeValue(header_only, h, "VB_Exposed", &exposed), "True");
    data.type = base || (is_predeclared && is_exposed) ? kDocument : kClassModule;
  } else if (has_version && h.designer_begin >= 0) {
    data.type = text::EqualsNoCase(h.designer_guid, kFormDesigner) ? kMSForm : kActiveXDesigner;
  } else if (h.name_line < 0) {
    // Code kept in a file of its own, without the editor's header: the
    // file's extension is all that tells the kind.
    data.type = TypeForExtension(files::Extension(where)).value_or(kStdModule);
  } else {
    data.type = kStdModule;
  }

  if (h.name_line < 0) {
    data.named_by_file = true;
    data.name = NameFromFileName(files::Stem(where), data.type);
  }

  if (data.type == kMSForm && h.data_file_line >= 0) {
    const std::string file = QuotedFileName(header_only[h.data_file_line].text);
    // The name is joined to the form's folder on import; it must not lead out.
    if (file.empty() || file.find('/') != std::string::npos ||
        file.find('\\') != std::string::npos || file.find("..") != std::string::npos) {
      throw EditorError(where + ": form data file \"" + file + "\" is not a plain file name");
    }
    data.form_data_file = file;
  }
  return data;
}

std::string SerializeModuleFile(const VBComponent& component, const std::string& where,
                                const std::string& form_data_file) {
  const trevalo::CodeModule& module = component.CodeModule();
  const std::string& default_eol = module.DefaultEol();

  // A file kept without the editor's header goes back without one.
  std::vector<HiddenLine> header =
      component.Header().empty() && !component.HeaderRead()
          ? DefaultHeader(component.Type(), component.Name(), default_eol)
          : component.Header();
  const HeaderLayout h = Analyze(header);
  // The designer block is renamed only with the component: a file whose
  // block names something else comes back as it was read.
  bool renamed = true;
  if (h.name_line >= 0) {
    std::string key, value;
    renamed = !ParseAttribute(header[h.name_line].text, &key, &value) ||
              Unquote(value) != component.Name();
    header[h.name_line].text = WithQuotedValue(header[h.name_line].text, component.Name());
  }
  if (h.designer_begin >= 0 && renamed) {
    header[h.designer_begin].text = WithDesignerName(header[h.designer_begin].text, component.Name());
  }
  if (!form_data_file.empty() && h.data_file_line >= 0) {
    header[h.data_file_line].text = WithDataFile(header[h.data_file_line].text, form_data_file);
  }

  // Hidden lines go after the end of the statement they follow: a line that
  // now continues would otherwise have an Attribute line inside its statement.
  const std::vector<StoredLine>& lines = module.StoredLines();
  const std::size_t n = lines.size();
  std::vector<std::size_t> statement_end(n);
  for (std::size_t k = n; k-- > 0;) {
    statement_end[k] = k + 1 < n && text::Continues(lines[k].text) ? statement_end[k + 1] : k;
  }
  std::vector<std::vector<const HiddenLine*>> after(n);
  for (std::size_t k = 0; k < n; ++k) {
    for (const HiddenLine& hl : lines[k].hidden_after) after[statement_end[k]].push_back(&hl);
  }

  // A procedure whose declaration was deleted and written again gets its
  // attributes back; those of a procedure that is gone are dropped with it.
  for (const HiddenLine& orphan : module.OrphanedHiddenLines()) {
    const std::string target = AttributeTarget(orphan.text);
    if (target.empty()) continue;
    for (const ProcedureBlock& p : module.Procedures()) {
      if (!text::EqualsNoCase(p.name, target)) continue;
      if (p.body < 1 || p.body > static_cast<long>(n)) break;
      auto& carried = after[statement_end[p.body - 1]];
      const std::string wanted = text::Trim(orphan.text);
      bool present = false;
      for (const HiddenLine* c : carried) present = present || text::Trim(c->text) == wanted;
      if (!present) carried.push_back(&orphan);
      break;
    }
  }

  // The file's lines in order, pointing at the texts where they are: a copy
  // of every line would double the memory a large module takes to write.
  struct OutLine {
    const std::string* text;
    const std::string* eol;
  };
  std::vector<OutLine> out;
  out.reserve(header.size() + n);
  std::size_t size = 0;
  const auto add = [&](const std::string& text, const std::string& eol) {
    out.push_back({&text, &eol});
    size += text.size() + std::max(eol.size(), default_eol.size());
  };
  for (const HiddenLine& l : header) add(l.text, l.eol);
  for (std::size_t k = 0; k < n; ++k) {
    add(lines[k].text, lines[k].eol);
    for (const HiddenLine* hl : after[k]) add(hl->text, hl->eol);
  }

  const Encoding& encoding = component.FileEncoding();
  std::string utf8;
  utf8.reserve(size);
  for (std::size_t j = 0; j < out.size(); ++j) {
    std::string bad;
    if (!CanEncode(*out[j].text, encoding, &bad)) {
      throw EditorError(where + ": line " + std::to_string(j + 1) + ": character '" + bad +
                        "' cannot be written in " + encoding.Describe());
    }
    utf8 += *out[j].text;
    utf8 += out[j].eol->empty() && j + 1 < out.size() ? default_eol : *out[j].eol;
  }
  try {
    return Encode(utf8, encoding);
  } catch (const EncodingError& e) {
    throw EditorError(where + ": " + e.what());
  }
}

std::vector<std::pair<std::string, std::string>> HeaderProperties(
    const std::vector<HiddenLine>& header) {
  const HeaderLayout h = Analyze(header);
  std::vector<std::pair<std::string, std::string>> out;
  for (long i : h.designer_properties) {
    std::string key, value;
    if (SplitAssignment(header[i].text, &key, &value)) out.emplace_back(key, value);
  }
  for (long i : h.attributes) {
    std::string key, value;
    if (i != h.name_line && ParseAttribute(header[i].text, &key, &value)) {
      out.emplace_back(key, value);
    }
  }
  return out;
}

std::vector<HiddenLine> DefaultHeader(int type, const std::string& name, const std::string& eol) {
  std::vector<std::string> texts;
  const std::string quoted = "\"" + name + "\"";
  switch (type) {
    case kClassModule:
    case kDocument: {
      const std::string shown = type == kDocument ? "True" : "False";
      texts = {"VERSION 1.0 CLASS",
               "BEGIN",
               "  MultiUse = -1  'True",
               "END",
               "Attribute VB_Name = " + quoted,
               "Attribute VB_GlobalNameSpace = False",
               "Attribute VB_Creatable = False",
               "Attribute VB_PredeclaredId = " + shown,
               "Attribute VB_Exposed = " + shown};
      break;
    }
    case kMSForm:
      texts = {"VERSION 5.00",
               "Begin " + std::string(kFormDesigner) + " " + name,
               "   Caption         =   " + quoted,
               "   ClientHeight    =   3180",
               "   ClientLeft      =   45",
               "   ClientTop       =   390",
               "   ClientWidth     =   4710",
               "   StartUpPosition =   1  'CenterOwner",
               "End",
               "Attribute VB_Name = " + quoted,
               "Attribute VB_GlobalNameSpace = False",
               "Attribute VB_Creatable = False",
               "Attribute VB_PredeclaredId = True",
               "Attribute VB_Exposed = False"};
      break;
    default:
      texts = {"Attribute VB_Name = " + quoted};
      break;
  }
  std::vector<HiddenLine> out;
  for (std::string& t : texts) out.push_back({std::move(t), eol});
  return out;
}

}  // namespace trevalo
