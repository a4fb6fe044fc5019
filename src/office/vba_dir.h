// The `dir` stream of a VBA project (after decompression): a list of
// records, kept byte for byte, with the project's code page and system kind
// and each module's names, text offset and type read from them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trevalo::office {

struct DirRecord {
  std::uint16_t id = 0;
  std::string bytes;  // the whole record: id, size and data
};

struct DirModule {
  std::string name;                // MODULENAME, in the code page
  std::string name_unicode;        // MODULENAMEUNICODE, UTF-16LE ("" when absent)
  std::string stream_name;         // MODULESTREAMNAME, in the code page
  std::string stream_name_unicode; // its Unicode half, UTF-16LE ("" when absent)
  std::uint32_t text_offset = 0;
  bool procedural = true;          // MODULETYPE 0x0021; false for 0x0022
  std::size_t first_record = 0;    // index of its MODULENAME record
  std::size_t offset_record = 0;   // index of its MODULEOFFSET record
};

struct DirStream {
  std::vector<DirRecord> records;
  std::vector<DirModule> modules;
  int codepage = 1252;
  int syskind = 1;
  std::size_t count_record = 0;       // PROJECTMODULES
  std::size_t terminator_record = 0;  // the closing 0x0010 record
};

// Parses a decompressed dir stream. `what` names it in errors. Throws
// OfficeError when a record runs past the end, a module lacks its names or
// offset, or the stream has no terminator.
DirStream ParseDir(std::string_view bytes, const std::string& what);

// The records written back in order (the module count follows the modules).
std::string SerializeDir(const DirStream& dir);

// Sets a module's text offset in its record.
void SetTextOffset(DirStream& dir, std::size_t module, std::uint32_t offset);

// Appends the records of a new module before the terminator: its names in the
// code page and in UTF-16LE, text offset 0, procedural or not.
void AddDirModule(DirStream& dir, const std::string& name, const std::string& name_utf16,
                  bool procedural);

}  // namespace trevalo::office
