// Reading the dir stream by record id and size, never by a fixed sequence:
// Office versions leave out or add records (Mac files lack the Unicode half of
// reference names; recent ones add a compatibility version).
#include "office/vba_dir.h"

#include <cstdio>

#include "office/office_error.h"

namespace trevalo::office {

namespace {

// Record ids that the parser or AddDirModule act on; any other id is kept as raw bytes and passed
// over.
constexpr std::uint16_t kSysKind = 0x0001;
constexpr std::uint16_t kCodePage = 0x0003;
// The version record says 4 bytes of data but carries 6.
constexpr std::uint16_t kVersion = 0x0009;
constexpr std::uint16_t kModules = 0x000F;
constexpr std::uint16_t kTerminator = 0x0010;
constexpr std::uint16_t kModuleName = 0x0019;
constexpr std::uint16_t kModuleNameUnicode = 0x0047;
constexpr std::uint16_t kStreamName = 0x001A;
constexpr std::uint16_t kStreamNameUnicode = 0x0032;
constexpr std::uint16_t kDocString = 0x001C;
constexpr std::uint16_t kDocStringUnicode = 0x0048;
constexpr std::uint16_t kHelpContext = 0x001E;
constexpr std::uint16_t kModuleCookie = 0x002C;
constexpr std::uint16_t kModuleOffset = 0x0031;
constexpr std::uint16_t kProcedural = 0x0021;
constexpr std::uint16_t kNonProcedural = 0x0022;
constexpr std::uint16_t kModuleEnd = 0x002B;

// Little-endian read at `at`; the caller must already have checked that four bytes remain (two for
// U16), as no bounds are tested here.
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

// Little-endian writers that Record uses to build the six-byte header: two bytes of id, then four
// of size.
void PutU16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Builds a new record whose size field is the true length of `data`; an empty string gives the six
// header bytes alone.
DirRecord Record(std::uint16_t id, std::string_view data) {
  DirRecord r;
  r.id = id;
  PutU16(r.bytes, id);
  PutU32(r.bytes, static_cast<std::uint32_t>(data.size()));
  r.bytes += data;
  return r;
}

// Formats an id for error text as four hex digits, so id 3 reads "0x0003", the form the tests
// search for.
std::string Hex(std::uint16_t id) {
  char s[8];
  std::snprintf(s, sizeof s, "0x%04X", id);
  return s;
}

// The data after the six-byte header; every DirRecord made in this file holds at least that
// header.
std::string_view Data(const DirRecord& r) { return std::string_view(r.bytes).substr(6); }

}  // namespace

// Walks the records one at a time by their own size and stores each one whole, so that
// SerializeDir can write them back unchanged. A module starts at its name record, and its later
// records fill that module until its end record. Reading stops at the terminator, so any bytes
// after it are neither read nor kept.
DirStream ParseDir(std::string_view bytes, const std::string& what) {
  DirStream dir;
  bool terminated = false;
  bool in_module = false;
  bool have_count = false;
  std::size_t pos = 0;
  while (pos < bytes.size() && !terminated) {
    // Fewer than six bytes left cannot hold an id and a size, as when a stream is cut three bytes
    // into a header.
    if (bytes.size() - pos < 6) {
      throw OfficeError(what + ": dir stream ends inside a record header at offset " +
                        std::to_string(pos));
    }
    const std::uint16_t id = U16(bytes, pos);
    // Held as 64-bit so that 6 + size cannot wrap, even for a size near 2^32.
    std::uint64_t size = U32(bytes, pos + 2);
    // The version record's size field understates its data, so the stated size is replaced by the
    // real six bytes; otherwise the next header would be read two bytes early.
    if (id == kVersion) size = 6;
    // Compared against what remains after this header, not added to pos, so a huge claimed size
    // cannot overflow the test; a size of 0x7FFFFFF0 at offset 10 is refused here.
    if (size > bytes.size() - pos - 6) {
      throw OfficeError(what + ": dir record " + Hex(id) + " at offset " + std::to_string(pos) +
                        " claims " + std::to_string(size) + " bytes, past the end of the stream");
    }
    DirRecord r;
    r.id = id;
    r.bytes = std::string(bytes.substr(pos, 6 + size));
    pos += 6 + size;
    const std::string_view data = Data(r);
    // The index this record gets when it is pushed at the end of the loop; modules and the count
    // and terminator positions refer to records by it.
    const std::size_t index = dir.records.size();
    switch (id) {
      case kSysKind:
        // A record too short for its value leaves the default from DirStream in place instead of
        // failing; the code page below is handled the same way.
        if (data.size() >= 4) dir.syskind = static_cast<int>(U32(data, 0));
        break;
      case kCodePage:
        if (data.size() >= 2) dir.codepage = U16(data, 0);
        break;
      case kModules:
        dir.count_record = index;
        have_count = true;
        break;
      case kModuleName:
        // Each name record opens a new module. offset_record starts at SIZE_MAX so that a module
        // which never gets an offset record is caught after the loop.
        dir.modules.push_back({});
        dir.modules.back().name = std::string(data);
        dir.modules.back().first_record = index;
        dir.modules.back().offset_record = SIZE_MAX;
        in_module = true;
        break;
      case kTerminator:
        terminated = true;
        dir.terminator_record = index;
        break;
      default:
        break;
    }
    // Skipped for the name record itself, which was handled above; records outside a module
    // (before the first name or after an end record) fall through untouched.
    if (in_module && id != kModuleName) {
      DirModule& m = dir.modules.back();
      switch (id) {
        case kModuleNameUnicode:
          m.name_unicode = std::string(data);
          break;
        case kStreamName:
          m.stream_name = std::string(data);
          break;
        case kStreamNameUnicode:
          m.stream_name_unicode = std::string(data);
          break;
        case kModuleOffset:
          // SetTextOffset later rewrites exactly four bytes after the header, so any other size is
          // refused here.
          if (data.size() != 4) {
            throw OfficeError(what + ": module offset record of " + m.name + " is not 4 bytes");
          }
          m.text_offset = U32(data, 0);
          m.offset_record = index;
          break;
        case kProcedural:
          m.procedural = true;
          break;
        case kNonProcedural:
          m.procedural = false;
          break;
        case kModuleEnd:
          in_module = false;
          break;
        default:
          break;
      }
    }
    // Every record, known or not, is kept in order, so the indexes stored above stay valid.
    dir.records.push_back(std::move(r));
  }
  if (!terminated) throw OfficeError(what + ": dir stream has no terminator record");
  if (!have_count) throw OfficeError(what + ": dir stream lists no modules record");
  // Both checks run only after the whole stream is read, because a module's records may come in
  // any order before its end record.
  for (const DirModule& m : dir.modules) {
    if (m.stream_name.empty() && m.stream_name_unicode.empty()) {
      throw OfficeError(what + ": module " + m.name + " names no stream");
    }
    if (m.offset_record == SIZE_MAX) {
      throw OfficeError(what + ": module " + m.name + " has no text offset");
    }
  }
  return dir;
}

// Concatenates the stored records. Only the module-count record is rewritten, from modules.size()
// as two little-endian bytes, so modules added with AddDirModule are counted; four modules give 04
// 00. A count record shorter than eight bytes is written as it is.
std::string SerializeDir(const DirStream& dir) {
  std::string out;
  for (std::size_t i = 0; i < dir.records.size(); ++i) {
    const DirRecord& r = dir.records[i];
    if (i == dir.count_record && r.bytes.size() >= 8) {
      std::string copy = r.bytes;
      copy[6] = static_cast<char>(dir.modules.size() & 0xFF);
      copy[7] = static_cast<char>((dir.modules.size() >> 8) & 0xFF);
      out += copy;
    } else {
      out += r.bytes;
    }
  }
  return out;
}

// Patches the four data bytes of the module's offset record in place and keeps the parsed value in
// step; at() throws std::out_of_range for a bad module index.
void SetTextOffset(DirStream& dir, std::size_t module, std::uint32_t offset) {
  DirModule& m = dir.modules.at(module);
  std::string& b = dir.records.at(m.offset_record).bytes;
  for (int i = 0; i < 4; ++i) b[6 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  m.text_offset = offset;
}

void AddDirModule(DirStream& dir, const std::string& name, const std::string& name_utf16,
                  bool procedural) {
  // Records in the order ParseDir reads a module back: name first and end last, with offset 0,
  // help context 0 and a cookie of 0xFFFF between them.
  std::vector<DirRecord> add;
  add.push_back(Record(kModuleName, name));
  add.push_back(Record(kModuleNameUnicode, name_utf16));
  add.push_back(Record(kStreamName, name));
  add.push_back(Record(kStreamNameUnicode, name_utf16));
  add.push_back(Record(kDocString, ""));
  add.push_back(Record(kDocStringUnicode, ""));
  std::string zero4(4, '\0');
  add.push_back(Record(kModuleOffset, zero4));
  add.push_back(Record(kHelpContext, zero4));
  add.push_back(Record(kModuleCookie, std::string("\xFF\xFF", 2)));
  // The type and end records carry a reserved double word of 0 after the size.
  add.push_back(Record(procedural ? kProcedural : kNonProcedural, ""));
  add.push_back(Record(kModuleEnd, ""));

  // The new module goes where the terminator stood, and the terminator is pushed back by the
  // records added.
  const std::size_t at = dir.terminator_record;
  DirModule m;
  m.name = name;
  m.name_unicode = name_utf16;
  m.stream_name = name;
  m.stream_name_unicode = name_utf16;
  m.text_offset = 0;
  m.procedural = procedural;
  m.first_record = at;
  // The offset record is the seventh one added (index 6, after the two names, the two stream names
  // and the two doc strings), so with the terminator at 40 it lands at 46.
  m.offset_record = at + 6;
  dir.records.insert(dir.records.begin() + static_cast<long>(at), add.begin(), add.end());
  // Stored indexes below `at` are unaffected by the insert; the terminator's own index moves by
  // the eleven records added.
  dir.terminator_record += add.size();
  dir.modules.push_back(std::move(m));
}

}  // namespace trevalo::office
