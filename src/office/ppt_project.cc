// Walking the records of a PowerPoint stream: an 8-byte header (version and
// instance, type, length), containers (version 0xF) holding further records.
#include "office/ppt_project.h"

#include <zlib.h>

#include <cstdio>

#include "office/cfb.h"
#include "office/office_error.h"

namespace trevalo::office {

namespace {

// Walk inflates only records of this type whose instance is 1; other instances are passed over.
constexpr std::uint16_t kExOleObjStg = 0x1011;
// Nothing in a presentation is nested deeper; a deeper input is hostile.
constexpr int kMaxDepth = 32;
// A VBA project of more than this is not a VBA project.
constexpr std::size_t kMaxProject = 256u << 20;

// Little-endian 32-bit read; the caller must make sure four bytes exist at `at`.
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Depth-first search that returns the first project found, trying siblings only after a
// container's contents; `base` is where `records` starts in the whole stream, so messages give
// absolute offsets, e.g. a container at stream offset 0 passes base 8 to its body.
std::optional<std::string> Walk(std::string_view records, std::size_t base, int depth,
                                const std::string& what) {
  if (depth > kMaxDepth) {
    throw OfficeError(what + ": records nested deeper than " + std::to_string(kMaxDepth) +
                      " at offset " + std::to_string(base));
  }
  std::size_t pos = 0;
  // Fewer than eight bytes left cannot hold a header and are ignored.
  while (records.size() - pos >= 8) {
    const unsigned ver_instance = static_cast<unsigned char>(records[pos]) |
                                  static_cast<unsigned char>(records[pos + 1]) << 8;
    const unsigned type = static_cast<unsigned char>(records[pos + 2]) |
                          static_cast<unsigned char>(records[pos + 3]) << 8;
    const std::uint32_t length = U32(records, pos + 4);
    // Compared by subtraction so that a huge length cannot wrap `pos + 8 + length`; the loop
    // condition keeps the subtraction from going below zero.
    if (length > records.size() - pos - 8) {
      // Eight bytes hold "0x", four digits and the terminator, enough for any 16-bit type.
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%04X", type);
      throw OfficeError(what + ": record " + hex + " at offset " +
                        std::to_string(base + pos) + " runs past its container");
    }
    const std::string_view body = records.substr(pos + 8, length);
    if ((ver_instance & 0x0F) == 0x0F) {
      if (auto found = Walk(body, base + pos + 8, depth + 1, what)) return found;
    } else if (type == kExOleObjStg && (ver_instance >> 4) == 1 && body.size() >= 4) {
      // The body is a 4-byte stated size followed by the zlib data.
      const std::size_t size = U32(body, 0);
      // An oversized stated size is skipped rather than thrown, and InflateStated never allocates
      // it.
      if (size <= kMaxProject) {
        // Damaged zlib data throws out of the whole search; only a failed compound-file parse is
        // swallowed.
        const std::string inflated =
            InflateStated(body.substr(4), size,
                          what + ": embedded storage at offset " + std::to_string(base + pos));
        try {
          const CompoundFile cf = CompoundFile::Parse(inflated, what);
          // The whole inflated compound file is returned, not just its VBA storage.
          if (cf.IsStream("VBA/dir")) return inflated;
        } catch (const OfficeError&) {
          // An embedded object that is not a compound file is not the project.
        }
      }
    }
    pos += 8 + length;
  }
  return std::nullopt;
}

}  // namespace

std::string InflateStated(std::string_view data, std::size_t size, const std::string& what) {
  std::string out(size, '\0');
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw OfficeError(what + ": cannot start inflating");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int r = Z_OK;
  while (r == Z_OK && z.avail_out > 0) r = inflate(&z, Z_NO_FLUSH);
  const std::size_t got = out.size() - z.avail_out;
  inflateEnd(&z);
  // Output filled exactly is accepted even when more input follows; e.g. stated 100 but inflating
  // to 150 returns the first 100 bytes.
  if (r == Z_STREAM_END || (got == size && (r == Z_OK || r == Z_BUF_ERROR))) {
    if (got != size) {
      throw OfficeError(what + ": inflates to " + std::to_string(got) + " bytes, not the " +
                        std::to_string(size) + " it states");
    }
    return out;
  }
  throw OfficeError(what + ": damaged compressed data (" + (z.msg ? z.msg : "inflate failed") +
                    ")");
}

std::optional<std::string> FindPowerPointProject(std::string_view stream, const std::string& what) {
  return Walk(stream, 0, 0, what);
}

}  // namespace trevalo::office
