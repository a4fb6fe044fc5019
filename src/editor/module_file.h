// Exported module files (.bas, .cls, .frm, .Dsr): reading the header the
// editor hides, the visible code and the hidden Attribute lines inside it, and
// writing them back byte for byte.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/code_module.h"
#include "platform/encoding.h"

namespace trevalo {

class VBComponent;

struct ModuleFileData {
  Encoding encoding;
  std::vector<HiddenLine> header;  // everything before the first code line
  std::vector<StoredLine> code;    // visible lines with the hidden lines after them
  std::string default_eol = "\r\n";
  std::string name;                // from Attribute VB_Name, else from the file name
  bool named_by_file = false;      // no Attribute VB_Name: the name is the file's
  int type = 1;                    // 1 module, 2 class, 3 form, 100 document
  std::string form_data_file;      // the companion file a form names ("" when none)
};

// Parses a module file. `where` names the file in error messages and, for a
// file without an Attribute VB_Name line, gives the component its name (the
// file name's stem, made a valid name) and, when no VERSION line tells the
// kind, its kind (from the extension). Throws EditorError when the bytes are
// not a module file (an invalid VB_Name, a binary file).
ModuleFileData ParseModuleFile(std::string_view bytes, const std::string& where);

// The bytes of a component's module file, as Export writes them. Throws
// EditorError naming `where` and the line when a character cannot be encoded.
std::string SerializeModuleFile(const VBComponent& component, const std::string& where,
                                const std::string& form_data_file = "");

// The properties a header carries, in file order: the top-level property lines
// of a designer block ({"Caption", "\"x\""}; nested blocks and the data-file
// line left out), then the Attribute lines other than VB_Name.
std::vector<std::pair<std::string, std::string>> HeaderProperties(
    const std::vector<HiddenLine>& header);

// The header written for a component that has none of its own (one made in the
// editor rather than imported).
std::vector<HiddenLine> DefaultHeader(int type, const std::string& name, const std::string& eol);

}  // namespace trevalo
