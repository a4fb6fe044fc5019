// Compound file reading and writing. Reading checks every number against the
// file before using it: sector numbers against the sector count, sizes
// against the bytes there are, and every sector is claimed by one chain
// only, which also ends any loop. Writing lays the file out afresh.
#include "office/cfb.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>

#include "platform/encoding.h"

namespace trevalo::office {

namespace {

// kDifSect through kFreeSect are markers stored in FAT entries and chain fields rather than sector
// numbers. kNoStream has the same value as kFreeSect but marks an absent link between directory
// entries. Claim prints any value above 0xFFFFFFF0 in hex, so a marker found where a sector was
// expected reads as a marker in the message.
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
// Streams shorter than kMiniCutoff bytes are kept in the mini stream, in kMiniSector-byte pieces.
// The parser rejects a header whose cutoff differs, and Serialize uses the same constant to choose
// where each stream goes.
constexpr std::size_t kMiniSector = 64;
constexpr std::uint64_t kMiniCutoff = 4096;
// A directory entry takes 128 bytes, so a 512-byte sector holds 4 entries and a 4096-byte sector
// holds 32. kHeaderDifat is the number of FAT sector slots in the header.
constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kHeaderDifat = 109;
// Type codes kept at byte 0x42 of a directory entry. The parser requires kRoot for entry 0 and
// accepts only kStorage or kStream anywhere below it.
constexpr std::uint8_t kStorage = 1;
constexpr std::uint8_t kStream = 2;
constexpr std::uint8_t kRoot = 5;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Values are little-endian, so the bytes 0x34 0x12 read as 0x1234. The cast to unsigned char stops
// a byte of 0x80 or more from sign-extending. The caller must supply enough bytes.
std::uint16_t Get16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(u[0] | (u[1] << 8));
}
// The top byte is widened to 32 bits before the shift by 24, so that a set high bit never passes
// through a signed int.
std::uint32_t Get32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}
// The low 32-bit word comes first, matching the byte order of Get16 and Get32.
std::uint64_t Get64(const char* p) {
  return Get32(p) | (static_cast<std::uint64_t>(Get32(p + 4)) << 32);
}
// The Put functions write the low byte first, so each one exactly reverses its Get counterpart.
void Put16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}
void Put32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put64(char* p, std::uint64_t v) {
  Put32(p, static_cast<std::uint32_t>(v));
  Put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// Always gives eight uppercase digits with leading zeros, so 0xFFFFFFFE prints as "0xFFFFFFFE". It
// is used only in error messages.
std::string Hex32(std::uint32_t v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s = "0x";
  for (int i = 7; i >= 0; --i) s += digits[(v >> (4 * i)) & 15];
  return s;
}

// Uppercases one UTF-16 code unit the way names are compared: simple case
// mapping for the scripts names are written in.
char16_t Upper(char16_t c) {
  // ASCII letters and the Latin-1 lowercase letters (skipping the division sign at 0xF7) move down
  // by 32, so 0xE9 becomes 0xC9. 0xFF moves up into Latin Extended-A instead.
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs: upper even, lower odd, except two runs where
    // the pairs start one place later.
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c == 0x131 ? u'I' : c;
    // Inside a shifted run, an even unit pairs with the odd unit below it, so 0x13A becomes 0x139.
    // Outside those runs, an odd unit pairs with the even unit below, so 0x101 becomes 0x100.
    const bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    return shifted ? ((c & 1) == 0 ? static_cast<char16_t>(c - 1) : c)
                   : ((c & 1) == 1 ? static_cast<char16_t>(c - 1) : c);
  }
  // Greek lowercase letters move down by 32. The final sigma 0x3C2 goes to the same capital as
  // 0x3C3, and the accented vowels are mapped one by one on the lines below.
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return static_cast<char16_t>(c - 32);
  if (c == 0x3C2) return 0x3A3;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return static_cast<char16_t>(c - 37);
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return static_cast<char16_t>(c - 63);
  // Cyrillic letters: the basic lowercase row moves down by 32 and the 0x450 row moves down by 80.
  // In the extended ranges, each odd unit maps to the even unit just below it, except in 0x4C1 to
  // 0x4CE, where even units map down to odd ones.
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) &&
      (c & 1) == 1) {
    return static_cast<char16_t>(c - 1);
  }
  if (c >= 0x4C1 && c <= 0x4CE && (c & 1) == 0) return static_cast<char16_t>(c - 1);
  if (c == 0x4CF) return 0x4C0;
  // Armenian lowercase moves down by 48 and fullwidth Latin lowercase moves down by 32. Every
  // other unit is returned unchanged, so it only matches itself.
  if (c >= 0x561 && c <= 0x586) return static_cast<char16_t>(c - 48);
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 32);
  return c;
}

// The order of siblings: shorter names first, then character by character
// uppercased.
int CompareNames(const std::u16string& a, const std::u16string& b) {
  // Length is compared before any character, so "B" sorts before "AA". Only names of equal length
  // reach the character loop. Two names that differ only in case compare equal, and that is how
  // both duplicate detection and Find decide a match.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char16_t x = Upper(a[i]);
    const char16_t y = Upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// UTF-16 to UTF-8; a lone surrogate becomes its own three-byte form, so that
// every stored name comes back unchanged.
std::string ToUtf8(const std::u16string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A high surrogate followed by a low one is merged into one code point, so 0xD800 0xDC00
    // becomes 0x10000 and the low unit is skipped. A surrogate without its partner goes to
    // AppendUtf8 on its own.
    std::uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, static_cast<char32_t>(c));
  }
  return out;
}

// UTF-8 (with lone surrogates as ToUtf8 writes them) to UTF-16; false when
// the bytes are not that.
bool ToUtf16(std::string_view s, std::u16string* out) {
  out->clear();
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte sets how many continuation bytes follow (0 to 3). A stray continuation byte or
    // a lead byte of 0xF8 or above as a lead fails at once.
    int extra = 0;
    std::uint32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // A sequence needs i + extra < size. For example, a lone 0xC3 as the last byte fails here
    // instead of reading past the end.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    // Overlong forms fail the minimum check: 0xC0 0x80 decodes to 0, which is below 0x80.
    // Surrogate values written in three bytes pass, which is what lets ToUtf8's lone surrogates
    // come back unchanged.
    const std::uint32_t min[] = {0, 0x80, 0x800, 0x10000};
    if (c < min[extra] || c > 0x10FFFF) return false;
    // Code points above 0xFFFF are split back into a surrogate pair, so 0x10000 becomes 0xD800
    // 0xDC00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(c));
    }
    i += 1 + extra;
  }
  return true;
}

// A name as people read it in a message: control characters shown as \xNN.
std::string Shown(const std::string& utf8) {
  std::string out;
  for (char ch : utf8) {
    const auto b = static_cast<unsigned char>(ch);
    // Only bytes below 0x20 are escaped, so 0x01 prints as \x01. Bytes of 0x80 and above pass
    // through untouched, so multi-byte UTF-8 names stay readable.
    if (b < 0x20) {
      static const char* digits = "0123456789abcdef";
      out += "\\x";
      out += digits[b >> 4];
      out += digits[b & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// Empty parts are dropped, so "/a//b/" gives {"a", "b"}. An empty path gives no parts at all,
// which Find takes to mean the root. Setting start to slash + 1 past the end is what stops the
// loop.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

}  // namespace

// Reads a whole compound file into the entries of a CompoundFile.
class CompoundFileParser {
 public:
  // Every header field used later is checked here before anything else is read, and each failure
  // throws OfficeError through Fail. The sector size is 512 for version 3 and 4096 for version 4.
  CompoundFileParser(std::string_view bytes, const std::string& what) : what_(what) {
    if (bytes.size() < 512) {
      Fail("too short for a compound file (" + std::to_string(bytes.size()) +
           " bytes; the header alone takes 512)");
    }
    if (std::memcmp(bytes.data(), kSignature, 8) != 0)
      Fail("not a compound file (no D0CF11E0 signature)");
    const std::uint16_t major = Get16(bytes.data() + 0x1A);
    const std::uint16_t shift = Get16(bytes.data() + 0x1E);
    if (major != 3 && major != 4) Fail("unknown compound file version " + std::to_string(major));
    if (shift != (major == 3 ? 9 : 12)) {
      Fail("version " + std::to_string(major) + " with sector shift " + std::to_string(shift) +
           " (it must be " + (major == 3 ? "9" : "12") + ")");
    }
    if (Get16(bytes.data() + 0x1C) != 0xFFFE) Fail("bad byte order mark in the header");
    if (Get16(bytes.data() + 0x20) != 6) Fail("mini sector shift is not 6");
    if (Get32(bytes.data() + 0x38) != kMiniCutoff) {
      Fail("mini stream cutoff is " + std::to_string(Get32(bytes.data() + 0x38)) +
           " (it must be 4096)");
    }
    major_ = major;
    ss_ = std::size_t{1} << shift;
    // A last sector cut short reads as if padded with zeros.
    file_.assign(bytes.data(), bytes.size());
    // The file is rounded up to whole sectors: a 1300-byte version 3 file becomes 1536 bytes. The
    // first block holds the header and is not a numbered sector, hence the minus one, which gives
    // 2 sectors here. A version 4 file shorter than 4096 bytes has no sectors at all.
    file_.resize((file_.size() + ss_ - 1) / ss_ * ss_, '\0');
    sectors_ = file_.size() / ss_ - 1;
    // owner_ holds one flag per sector. The same flags are shared by the DIFAT, the FAT, the
    // directory, the mini stream, the mini FAT and every large stream.
    owner_.assign(sectors_, 0);
  }

  // The order of calls is required: ReadFat fills fat_, which Chain needs; ReadDirectory fills
  // raw_, which everything after it reads. The root becomes entry 0 of the result, and its name
  // goes through the same checks as any other entry.
  CompoundFile Run() {
    ReadFat();
    ReadDirectory();
    CompoundFile cf;
    cf.what_ = what_;
    cf.major_version_ = major_;
    cf.entries_.resize(1);
    FillEntry(cf.entries_[0], 0, "");
    // Storages breadth-first, each sibling tree walked in order.
    std::deque<std::pair<std::size_t, std::uint32_t>> storages = {{0, 0}};
    // visited_ is shared by all sibling trees. An entry linked from two storages, or linked back
    // to the root (marked here in advance), therefore fails instead of appearing twice.
    visited_.assign(raw_.size(), false);
    visited_[0] = true;
    while (!storages.empty()) {
      // Each queue item pairs an index in cf.entries_ with its directory id. path_of_ is indexed
      // by the first of these.
      const auto [index, raw_id] = storages.front();
      storages.pop_front();
      const std::string parent_path = path_of_[index];
      // Offset 0x4C holds the top of the storage's sibling tree, so one Siblings call lists every
      // direct child.
      for (std::uint32_t child : Siblings(Get32(raw_[raw_id] + 0x4C), parent_path)) {
        CompoundFile::Entry e;
        FillEntry(e, child, parent_path);
        const std::string child_path = parent_path.empty() ? e.utf8 : parent_path + "/" + e.utf8;
        // Stream data is read as each entry is met. A sector shared by two streams is therefore
        // reported when the second of them is read.
        if (e.type == kStream) e.data = StreamData(child, child_path);
        const bool storage = e.type == kStorage;
        cf.entries_.push_back(std::move(e));
        const std::size_t new_index = cf.entries_.size() - 1;
        cf.entries_[index].children.push_back(new_index);
        path_of_.resize(cf.entries_.size());
        path_of_[new_index] = child_path;
        if (storage) storages.emplace_back(new_index, child);
      }
      // The sibling tree's own order is not relied on. Children are re-sorted by CompareNames, and
      // any neighbouring pair that compares equal fails. For example, "Data" and "DATA" under one
      // storage stop the parse.
      auto& kids = cf.entries_[index].children;
      std::stable_sort(kids.begin(), kids.end(), [&](std::size_t a, std::size_t b) {
        return CompareNames(cf.entries_[a].name, cf.entries_[b].name) < 0;
      });
      for (std::size_t k = 1; k < kids.size(); ++k) {
        if (CompareNames(cf.entries_[kids[k - 1]].name, cf.entries_[kids[k]].name) == 0) {
          Fail("storage '" + Shown(parent_path) + "' holds two entries named '" +
               Shown(cf.entries_[kids[k]].utf8) + "'");
        }
      }
    }
    return cf;
  }

 private:
  // Every error message starts with what_, so it names the file being read.
  [[noreturn]] void Fail(const std::string& problem) const {
    throw OfficeError(what_ + ": " + problem);
  }

  // The + 1 skips the header block, so sector 0 starts at byte 512 in version 3 and at byte 4096
  // in version 4. The caller must first pass n through Claim, which bounds it below sectors_.
  const char* Sector(std::uint32_t n) const { return file_.data() + (std::size_t{n} + 1) * ss_; }

  // Claims sector `n` for `whose`; a sector claimed twice means a loop or two
  // chains sharing it.
  void Claim(std::uint32_t n, const std::string& whose) {
    if (n >= sectors_) {
      Fail(whose + " uses sector " + (n > 0xFFFFFFF0 ? Hex32(n) : std::to_string(n)) +
           ", past the end of the file (" + std::to_string(sectors_) + " sectors)");
    }
    // A flag is never cleared once set. Any chain that revisits a sector therefore fails at the
    // repeat, and every walk ends within sectors_ steps.
    if (owner_[n])
      Fail(whose + " uses sector " + std::to_string(n) + " twice or shares it with another chain");
    owner_[n] = 1;
  }

  // Follows the FAT from `start`: `count` sectors, or up to the end of the
  // chain when count is unknown (npos).
  std::vector<std::uint32_t> Chain(std::uint32_t start, std::size_t count,
                                   const std::string& whose) {
    std::vector<std::uint32_t> chain;
    std::uint32_t s = start;
    // With count set to npos, the end marker simply ends the chain. With a fixed count, an early
    // end marker fails, and whatever follows the last needed sector is not read.
    while (chain.size() != count) {
      if (s == kEndOfChain && count == std::string::npos) break;
      if (s == kEndOfChain) {
        Fail(whose + " ends after " + std::to_string(chain.size()) + " sectors; its size needs " +
             std::to_string(count));
      }
      Claim(s, whose);
      // The FAT can have fewer entries than the file has sectors. A sector it does not cover has
      // no next link, so it fails even after passing Claim.
      if (s >= fat_.size())
        Fail(whose + " uses sector " + std::to_string(s) + ", which the FAT does not cover");
      chain.push_back(s);
      s = fat_[s];
    }
    return chain;
  }

  // FAT sector numbers come first from the header's 109 slots, then from DIFAT sectors. Each DIFAT
  // sector holds per numbers, with the next DIFAT sector in its last slot. In version 3, per is
  // 127, so 300 FAT sectors need 109 + 127 + 64 numbers spread over two DIFAT sectors.
  void ReadFat() {
    const char* h = file_.data();
    const std::uint32_t fat_sectors = Get32(h + 0x2C);
    // Bounding the claimed count by the file size keeps the DIFAT loop and the reserve below from
    // growing past what the file could hold.
    if (fat_sectors > sectors_) {
      Fail("the header claims " + std::to_string(fat_sectors) +
           " FAT sectors; the file holds only " + std::to_string(sectors_) + " sectors");
    }
    std::vector<std::uint32_t> fat_ids;
    for (std::size_t i = 0; i < kHeaderDifat && fat_ids.size() < fat_sectors; ++i) {
      fat_ids.push_back(Get32(h + 0x4C + 4 * i));
    }
    std::uint32_t difat = Get32(h + 0x44);
    const std::size_t per = ss_ / 4 - 1;
    while (fat_ids.size() < fat_sectors) {
      if (difat == kEndOfChain || difat == kFreeSect) {
        Fail("the DIFAT ends after " + std::to_string(fat_ids.size()) + " of the " +
             std::to_string(fat_sectors) + " FAT sectors the header claims");
      }
      Claim(difat, "the DIFAT");
      const char* d = Sector(difat);
      for (std::size_t i = 0; i < per && fat_ids.size() < fat_sectors; ++i)
        fat_ids.push_back(Get32(d + 4 * i));
      difat = Get32(d + 4 * per);
    }
    // Each FAT sector gives ss / 4 entries: 128 in version 3 and 1024 in version 4. fat_[n] is the
    // sector that follows sector n. The FAT and DIFAT sectors are claimed, so a stream chain that
    // runs into them fails.
    fat_.reserve(fat_ids.size() * (ss_ / 4));
    for (std::size_t i = 0; i < fat_ids.size(); ++i) {
      Claim(fat_ids[i], "FAT sector " + std::to_string(i));
      const char* f = Sector(fat_ids[i]);
      for (std::size_t k = 0; k < ss_ / 4; ++k) fat_.push_back(Get32(f + 4 * k));
    }
  }

  void ReadDirectory() {
    // The directory chain is followed to its end marker. raw_[k] points into file_ at directory
    // entry k. These pointers stay valid because file_ is not resized after the constructor.
    const std::vector<std::uint32_t> chain =
        Chain(Get32(file_.data() + 0x30), std::string::npos, "the directory");
    if (chain.empty()) Fail("the directory is empty");
    for (std::uint32_t s : chain) {
      for (std::size_t k = 0; k < ss_ / kEntrySize; ++k) raw_.push_back(Sector(s) + k * kEntrySize);
    }
    // Run starts its walk at raw_[0], so entry 0 must be the root.
    if (raw_[0][0x42] != kRoot) Fail("directory entry 0 is not the root entry");
  }

  // The ids in the sibling tree under `top`, in order (left, node, right).
  std::vector<std::uint32_t> Siblings(std::uint32_t top, const std::string& storage) {
    // An in-order walk using an explicit stack. The left link is at 0x44 and the right link at
    // 0x48. A long, one-sided tree grows only this vector, not the call stack.
    std::vector<std::uint32_t> out;
    std::vector<std::uint32_t> stack;
    const std::string where =
        storage.empty() ? "the root storage" : "storage '" + Shown(storage) + "'";
    // Each id is checked before it is used: it must be inside raw_, unseen in any tree walked so
    // far, and a storage or a stream. This keeps the root and unused entries out of every child
    // list.
    auto push_left = [&](std::uint32_t id) {
      while (id != kNoStream) {
        if (id >= raw_.size()) {
          Fail("the directory tree of " + where + " points to entry " + std::to_string(id) +
               ", past its " + std::to_string(raw_.size()) + " entries");
        }
        if (visited_[id]) {
          Fail("directory entry " + std::to_string(id) +
               " is reached twice (a loop in the tree of " + where + ")");
        }
        visited_[id] = true;
        const std::uint8_t type = static_cast<std::uint8_t>(raw_[id][0x42]);
        if (type != kStorage && type != kStream) {
          Fail("directory entry " + std::to_string(id) + " in " + where + " has type " +
               std::to_string(type) + " (not a storage or a stream)");
        }
        stack.push_back(id);
        id = Get32(raw_[id] + 0x44);
      }
    };
    push_left(top);
    while (!stack.empty()) {
      const std::uint32_t id = stack.back();
      stack.pop_back();
      out.push_back(id);
      push_left(Get32(raw_[id] + 0x48));
    }
    return out;
  }

  void FillEntry(CompoundFile::Entry& e, std::uint32_t id, const std::string& parent) {
    const char* r = raw_[id];
    // The name length counts bytes including the terminating zero. "Root Entry" (10 units) is
    // stored as 22, and the loop below reads 22 / 2 - 1 = 10 units. Lengths must be even and at
    // most 64, which allows 31 units. A non-root entry needs at least 4 bytes, meaning one unit.
    std::uint16_t name_bytes = Get16(r + 0x40);
    // Mac Office writes the root entry without a name.
    if (id == 0 && name_bytes == 0) name_bytes = 2;
    if (name_bytes < (id == 0 ? 2 : 4) || name_bytes > 64 || name_bytes % 2 != 0) {
      Fail("directory entry " + std::to_string(id) +
           (parent.empty() ? "" : " in '" + Shown(parent) + "'") + " has a bad name length (" +
           std::to_string(name_bytes) + " bytes)");
    }
    for (std::size_t i = 0; i + 1 < name_bytes / 2u; ++i)
      e.name.push_back(static_cast<char16_t>(Get16(r + 2 * i)));
    e.utf8 = ToUtf8(e.name);
    // Paths are joined with '/', so a name holding one could not be reached.
    if (id != 0 && e.name.find(u'/') != std::u16string::npos) {
      Fail("directory entry " + std::to_string(id) + " has a name holding '/': '" + Shown(e.utf8) +
           "'");
    }
    // The type, class id, state bits and both times are kept as read, so Info can report them and
    // Serialize writes them back unchanged. The stream start and size are read later, in
    // StreamData.
    e.type = static_cast<std::uint8_t>(r[0x42]);
    std::memcpy(e.clsid, r + 0x50, 16);
    e.state_bits = Get32(r + 0x60);
    e.created = Get64(r + 0x64);
    e.modified = Get64(r + 0x6C);
  }

  std::uint64_t SizeOf(std::uint32_t id) const {
    // Version 3 files may hold anything in the high half; only the low counts.
    return major_ == 3 ? Get32(raw_[id] + 0x78) : Get64(raw_[id] + 0x78);
  }

  // The size decides where the bytes live. A 5000-byte stream in version 3 needs 10 sectors: 5120
  // bytes are read, then cut to 5000. The size is compared with the file length first, so a huge
  // claimed size fails before anything is reserved.
  std::string StreamData(std::uint32_t id, const std::string& path) {
    const std::uint64_t size = SizeOf(id);
    const std::uint32_t start = Get32(raw_[id] + 0x74);
    const std::string whose = "stream '" + Shown(path) + "'";
    // An empty stream owns no sectors, so its start field is not looked at.
    if (size == 0) return {};
    if (size >= kMiniCutoff) {
      if (size > static_cast<std::uint64_t>(sectors_) * ss_) {
        Fail(whose + " claims " + std::to_string(size) + " bytes, more than the file holds");
      }
      const std::size_t count = static_cast<std::size_t>((size + ss_ - 1) / ss_);
      std::string data;
      data.reserve(count * ss_);
      for (std::uint32_t s : Chain(start, count, whose)) data.append(Sector(s), ss_);
      data.resize(static_cast<std::size_t>(size));
      return data;
    }
    // The mini stream is loaded only when the first small stream is met. A 100-byte stream takes 2
    // mini sectors: 128 bytes are read, then cut to 100.
    LoadMiniStream();
    const std::size_t count = static_cast<std::size_t>((size + kMiniSector - 1) / kMiniSector);
    std::string data;
    std::uint32_t m = start;
    for (std::size_t i = 0; i < count; ++i) {
      if (m == kEndOfChain) {
        Fail(whose + " ends after " + std::to_string(i) + " mini sectors; its size needs " +
             std::to_string(count));
      }
      // Each mini sector number, end markers included, must fall inside both the mini stream and
      // the mini FAT. mini_owner_ then does for mini sectors what Claim does for sectors, which
      // also ends any loop.
      if (std::size_t{m} >= mini_.size() / kMiniSector || m >= mini_fat_.size()) {
        Fail(whose + " uses mini sector " + (m > 0xFFFFFFF0 ? Hex32(m) : std::to_string(m)) +
             ", past the end of the mini stream (" + std::to_string(mini_.size() / kMiniSector) +
             " mini sectors)");
      }
      if (mini_owner_[m])
        Fail(whose + " uses mini sector " + std::to_string(m) +
             " twice or shares it with another stream");
      mini_owner_[m] = 1;
      data.append(mini_, std::size_t{m} * kMiniSector, kMiniSector);
      m = mini_fat_[m];
    }
    data.resize(static_cast<std::size_t>(size));
    return data;
  }

  // The mini stream's start and size come from the root entry. Its sectors are claimed like those
  // of any other stream, so they cannot overlap a large stream or the directory.
  void LoadMiniStream() {
    if (mini_loaded_) return;
    mini_loaded_ = true;
    const std::uint64_t size = SizeOf(0);
    if (size > static_cast<std::uint64_t>(sectors_) * ss_) {
      Fail("the mini stream claims " + std::to_string(size) + " bytes, more than the file holds");
    }
    const std::size_t count = static_cast<std::size_t>((size + ss_ - 1) / ss_);
    for (std::uint32_t s : Chain(Get32(raw_[0] + 0x74), count, "the mini stream"))
      mini_.append(Sector(s), ss_);
    mini_.resize(static_cast<std::size_t>(size));
    const std::uint32_t fat_count = Get32(file_.data() + 0x40);
    // The header's mini FAT count is only bounded here. The chain itself is followed to its end
    // marker, and each of its sectors adds ss / 4 next links.
    if (fat_count > sectors_) {
      Fail("the header claims " + std::to_string(fat_count) +
           " mini FAT sectors; the file holds only " + std::to_string(sectors_) + " sectors");
    }
    for (std::uint32_t s : Chain(Get32(file_.data() + 0x3C), std::string::npos, "the mini FAT")) {
      for (std::size_t k = 0; k < ss_ / 4; ++k) mini_fat_.push_back(Get32(Sector(s) + 4 * k));
    }
    // Only whole 64-byte mini sectors count. Any trailing part of the mini stream is never handed
    // out.
    mini_owner_.assign(mini_.size() / kMiniSector, 0);
  }

  // what_ is the label put in front of every error message.
  std::string what_;
  // file_ is a padded copy of the input. raw_ and Sector() point into it.
  std::string file_;
  int major_ = 3;
  std::size_t ss_ = 512;
  // sectors_ is the number of sectors after the header block.
  std::size_t sectors_ = 0;
  std::vector<std::uint8_t> owner_;
  std::vector<std::uint32_t> fat_;
  // raw_ has one pointer per directory entry, in directory id order.
  std::vector<const char*> raw_;
  std::vector<bool> visited_;
  // path_of_ holds the '/'-joined path of each result entry, by index. It starts with the root's
  // empty path.
  std::vector<std::string> path_of_ = {""};
  bool mini_loaded_ = false;
  std::string mini_;
  std::vector<std::uint32_t> mini_fat_;
  std::vector<std::uint8_t> mini_owner_;
};

// The parser is temporary. The returned object holds its own copies of every name and every
// stream's bytes.
CompoundFile CompoundFile::Parse(std::string_view bytes, const std::string& what) {
  return CompoundFileParser(bytes, what).Run();
}

// The new file holds only a root entry. Serializing it straight away yields the header, one FAT
// sector and one directory sector.
CompoundFile CompoundFile::Create(int major_version, const std::string& what) {
  if (major_version != 3 && major_version != 4) {
    throw OfficeError(what + ": a compound file has version 3 or 4, not " +
                      std::to_string(major_version));
  }
  CompoundFile cf;
  cf.what_ = what;
  cf.major_version_ = major_version;
  Entry root;
  root.name = u"Root Entry";
  root.utf8 = "Root Entry";
  root.type = kRoot;
  cf.entries_.push_back(std::move(root));
  return cf;
}

CompoundFile::EntryInfo CompoundFile::Info(const std::string& path) const {
  const std::size_t i = Find(path);
  if (i == std::string::npos)
    throw OfficeError(what_ + ": no entry '" + Shown(path) + "' in the compound file");
  const Entry& e = entries_[i];
  // The class id is returned as a 16-byte string.
  return {std::string(reinterpret_cast<const char*>(e.clsid), 16), e.state_bits, e.created,
          e.modified};
}

// The walk starts at the root and matches one part per level using CompareNames, so "a/B" finds
// "A/b". Each match is a linear scan of the children. An empty path returns 0, the root. A part
// that is not valid UTF-8 can match nothing.
std::size_t CompoundFile::Find(const std::string& path) const {
  std::size_t at = 0;
  std::u16string name;
  for (const std::string& part : SplitPath(path)) {
    if (!ToUtf16(part, &name)) return std::string::npos;
    std::size_t next = std::string::npos;
    for (std::size_t k : entries_[at].children) {
      if (CompareNames(entries_[k].name, name) == 0) {
        next = k;
        break;
      }
    }
    if (next == std::string::npos) return next;
    at = next;
  }
  return at;
}

bool CompoundFile::Exists(const std::string& path) const { return Find(path) != std::string::npos; }

bool CompoundFile::IsStorage(const std::string& path) const {
  const std::size_t i = Find(path);
  // The root's type is not kStream, so IsStorage("") is true.
  return i != std::string::npos && entries_[i].type != kStream;
}

bool CompoundFile::IsStream(const std::string& path) const {
  const std::size_t i = Find(path);
  return i != std::string::npos && entries_[i].type == kStream;
}

const CompoundFile::Entry& CompoundFile::At(const std::string& path, const char* wanted) const {
  const std::size_t i = Find(path);
  const bool stream = std::string(wanted) == "stream";
  // Any wanted other than "stream" means a storage, and the root counts as one. The message also
  // tells which kind was found instead.
  if (i == std::string::npos || (entries_[i].type == kStream) != stream) {
    throw OfficeError(what_ + ": no " + std::string(wanted) + " '" + Shown(path) +
                      "' in the compound file" +
                      (i == std::string::npos ? ""
                       : stream               ? " (it is a storage)"
                                              : " (it is a stream)"));
  }
  return entries_[i];
}

std::vector<std::string> CompoundFile::Children(const std::string& path) const {
  std::vector<std::string> names;
  // Names come out in CompareNames order, which Run and Insert both keep. Removed entries are no
  // longer in the list.
  for (std::size_t k : At(path, "storage").children) names.push_back(entries_[k].utf8);
  return names;
}

std::string CompoundFile::ReadStream(const std::string& path) const {
  return At(path, "stream").data;
}

std::size_t CompoundFile::ParentOf(const std::string& path, std::string* name) const {
  // "a/b/c" gives the name "c" and the parent "a/b". "c" gives the parent "", which is the root. A
  // path with no parts throws. Missing storages in between are not created: the parent must
  // already exist and must not be a stream.
  std::vector<std::string> parts = SplitPath(path);
  if (parts.empty())
    throw OfficeError(what_ + ": the root of a compound file cannot be written or removed");
  *name = parts.back();
  parts.pop_back();
  std::string parent;
  for (const std::string& p : parts) parent += (parent.empty() ? "" : "/") + p;
  const std::size_t i = Find(parent);
  if (i == std::string::npos || entries_[i].type == kStream) {
    throw OfficeError(what_ + ": no storage '" + Shown(parent) + "' to hold '" + Shown(*name) +
                      "' in the compound file");
  }
  return i;
}

std::size_t CompoundFile::Insert(std::size_t parent, Entry entry) {
  const std::string shown = Shown(entry.utf8);
  // The UTF-16 name is always rebuilt from utf8, so the two forms agree. The 31-unit limit matches
  // the 64-byte maximum that FillEntry accepts and the name that Serialize writes.
  if (!ToUtf16(entry.utf8, &entry.name))
    throw OfficeError(what_ + ": the name '" + shown + "' is not valid UTF-8");
  if (entry.name.empty() || entry.name.size() > 31) {
    throw OfficeError(what_ + ": the name '" + shown + "' has " +
                      std::to_string(entry.name.size()) +
                      " characters; a compound file name has 1 to 31");
  }
  for (char16_t c : entry.name) {
    if (c == u'/' || c == u'\\' || c == u':' || c == u'!') {
      throw OfficeError(what_ + ": the name '" + shown +
                        "' holds one of / \\ : !, which a compound file name cannot");
    }
  }
  entries_.push_back(std::move(entry));
  const std::size_t index = entries_.size() - 1;
  // lower_bound keeps the children sorted, which Serialize's tree building depends on. The new
  // entry is already in entries_, so the comparator can read it. Callers look the path up first,
  // so no equal name is present here.
  auto& kids = entries_[parent].children;
  const auto at =
      std::lower_bound(kids.begin(), kids.end(), index, [&](std::size_t a, std::size_t b) {
        return CompareNames(entries_[a].name, entries_[b].name) < 0;
      });
  kids.insert(at, index);
  modified_ = true;
  return index;
}

void CompoundFile::WriteStream(const std::string& path, std::string bytes) {
  std::string name;
  // ParentOf runs first, so a missing parent is reported before anything changes. An existing
  // stream, found case-insensitively, keeps its stored name, class id and times; only its data is
  // replaced.
  const std::size_t parent = ParentOf(path, &name);
  const std::size_t i = Find(path);
  if (i != std::string::npos) {
    if (entries_[i].type != kStream)
      throw OfficeError(what_ + ": '" + Shown(path) + "' is a storage, not a stream");
    entries_[i].data = std::move(bytes);
    modified_ = true;
    return;
  }
  Entry e;
  e.utf8 = name;
  e.type = kStream;
  e.data = std::move(bytes);
  Insert(parent, std::move(e));
}

void CompoundFile::AddStorage(const std::string& path) {
  std::string name;
  // Adding a storage that already exists changes nothing, not even modified_.
  const std::size_t parent = ParentOf(path, &name);
  const std::size_t i = Find(path);
  if (i != std::string::npos) {
    if (entries_[i].type == kStream)
      throw OfficeError(what_ + ": '" + Shown(path) + "' is a stream, not a storage");
    return;
  }
  Entry e;
  e.utf8 = name;
  e.type = kStorage;
  Insert(parent, std::move(e));
}

void CompoundFile::Remove(const std::string& path) {
  std::string name;
  const std::size_t parent = ParentOf(path, &name);
  const std::size_t i = Find(path);
  // Find walks through the parent, so i is one of the parent's children and std::find below
  // locates it.
  if (i == std::string::npos)
    throw OfficeError(what_ + ": nothing named '" + Shown(path) +
                      "' in the compound file to remove");
  auto& kids = entries_[parent].children;
  kids.erase(std::find(kids.begin(), kids.end(), i));
  // The entry and what is below it stay in entries_, out of reach; they are
  // not written.
  modified_ = true;
}

std::string CompoundFile::Serialize() const {
  // The whole file is laid out from scratch in this order: FAT sectors, DIFAT sectors, the
  // directory, the mini FAT, the mini stream, then each large stream. Every chain occupies
  // consecutive sectors.
  const std::size_t ss = major_version_ == 4 ? 4096 : 512;
  const std::size_t per_fat = ss / 4;

  // Entries in the order they are written: the root, then breadth-first.
  std::vector<std::size_t> order = {0};
  // Breadth-first from the root. Removed entries are never reached, so they keep id kNoStream and
  // are not written.
  for (std::size_t k = 0; k < order.size(); ++k) {
    for (std::size_t c : entries_[order[k]].children) order.push_back(c);
  }
  std::vector<std::uint32_t> id(entries_.size(), kNoStream);
  for (std::size_t k = 0; k < order.size(); ++k) id[order[k]] = static_cast<std::uint32_t>(k);

  // Small streams go to the mini stream.
  std::string mini;
  std::vector<std::uint32_t> mini_fat;
  std::vector<std::uint32_t> start(entries_.size(), kEndOfChain);
  std::vector<std::size_t> big;  // entries with their own sectors
  // Small streams are packed end to end. With an empty mini stream, a 100-byte stream gets first =
  // 0 and count = 2, and the mini FAT gains [1, end]. The mini stream then grows to 128 bytes
  // after padding.
  for (std::size_t e : order) {
    const Entry& en = entries_[e];
    if (en.type != kStream || en.data.empty()) continue;
    if (en.data.size() >= kMiniCutoff) {
      big.push_back(e);
      continue;
    }
    const std::size_t first = mini.size() / kMiniSector;
    const std::size_t count = (en.data.size() + kMiniSector - 1) / kMiniSector;
    start[e] = static_cast<std::uint32_t>(first);
    for (std::size_t k = 0; k < count; ++k) {
      mini_fat.push_back(k + 1 < count ? static_cast<std::uint32_t>(first + k + 1) : kEndOfChain);
    }
    mini += en.data;
    // Each small stream is padded to the next 64-byte boundary, so the next one starts on a fresh
    // mini sector.
    mini.resize(mini.size() + (kMiniSector - mini.size() % kMiniSector) % kMiniSector, '\0');
  }

  // data_sectors leaves out the FAT and DIFAT sectors, whose number depends on the total they must
  // cover.
  auto sectors_for = [&](std::size_t bytes) { return (bytes + ss - 1) / ss; };
  const std::size_t dir_sectors = sectors_for(order.size() * kEntrySize);
  const std::size_t mini_fat_sectors = sectors_for(mini_fat.size() * 4);
  const std::size_t mini_sectors = sectors_for(mini.size());
  std::size_t data_sectors = dir_sectors + mini_fat_sectors + mini_sectors;
  for (std::size_t e : big) data_sectors += sectors_for(entries_[e].data.size());

  // The FAT covers every sector, its own and the DIFAT's included: grow both
  // until they cover what they need.
  std::size_t fat_sectors = 0;
  std::size_t difat_sectors = 0;
  // Recomputes until the counts stop changing. In version 3 with 1000 data sectors: the first pass
  // gives 8 FAT sectors. The second pass covers 1008 sectors, which still needs 8, so the loop
  // stops.
  for (;;) {
    const std::size_t total = data_sectors + fat_sectors + difat_sectors;
    const std::size_t f = (total + per_fat - 1) / per_fat;
    // Each DIFAT sector lists per_fat - 1 FAT sectors beyond the 109 in the header. In version 3,
    // 200 FAT sectors need (91 + 126) / 127 = 1 DIFAT sector.
    const std::size_t x = f > kHeaderDifat ? (f - kHeaderDifat + per_fat - 2) / (per_fat - 1) : 0;
    if (f == fat_sectors && x == difat_sectors) break;
    fat_sectors = f;
    difat_sectors = x;
  }
  const std::size_t total = data_sectors + fat_sectors + difat_sectors;

  // out starts zero-filled. The unused tail of each last sector stays zero without extra writes.
  std::string out((total + 1) * ss, '\0');
  auto sector = [&](std::size_t n) { return out.data() + (n + 1) * ss; };
  std::vector<std::uint32_t> fat(fat_sectors * per_fat, kFreeSect);
  std::size_t next = 0;
  // The FAT marks its own sectors and the DIFAT's. next then points at the first sector free for
  // data.
  for (std::size_t k = 0; k < fat_sectors; ++k) fat[next++] = kFatSect;
  for (std::size_t k = 0; k < difat_sectors; ++k) fat[next++] = kDifSect;
  // Lays out `bytes` in a new chain and returns its first sector.
  auto place = [&](std::string_view bytes) -> std::uint32_t {
    // Empty input gets no sectors and returns the end marker. The last sector copies only the
    // bytes that remain.
    const std::size_t count = sectors_for(bytes.size());
    if (count == 0) return kEndOfChain;
    const std::size_t first = next;
    for (std::size_t k = 0; k < count; ++k) {
      fat[next] = k + 1 < count ? static_cast<std::uint32_t>(next + 1) : kEndOfChain;
      std::memcpy(sector(next), bytes.data() + k * ss, std::min(ss, bytes.size() - k * ss));
      ++next;
    }
    return static_cast<std::uint32_t>(first);
  };

  // The directory: every entry, then unused ones up to the sector's end.
  std::string dir(dir_sectors * ss, '\0');
  // Padding entries have all three links set to none and every other byte zero, so their type is
  // 0.
  for (std::size_t k = order.size(); k < dir_sectors * ss / kEntrySize; ++k) {
    char* r = dir.data() + k * kEntrySize;
    Put32(r + 0x44, kNoStream);
    Put32(r + 0x48, kNoStream);
    Put32(r + 0x4C, kNoStream);
  }
  std::vector<std::uint32_t> left(entries_.size(), kNoStream), right(entries_.size(), kNoStream),
      child(entries_.size(), kNoStream);
  std::vector<std::uint8_t> red(entries_.size(), 0);
  // full is the number of complete levels. For 5 children: 2^1 - 1 and 2^2 - 1 both fit but 2^3 -
  // 1 does not, so full = 2. Splitting at the middle puts children 2, then 1 and 4, on black
  // levels 0 and 1, and children 0 and 3 on red level 2. Because the children are sorted, an
  // in-order walk gives the sorted names back.
  for (std::size_t e : order) {
    const std::vector<std::size_t>& kids = entries_[e].children;
    if (kids.empty()) continue;
    // A balanced tree: levels that are full are black, the one partly
    // filled level below them red, so every path has as many black nodes.
    std::size_t full = 0;
    while ((std::size_t{2} << full) - 1 <= kids.size()) ++full;
    std::function<std::uint32_t(std::size_t, std::size_t, std::size_t)> build =
        [&](std::size_t lo, std::size_t hi, std::size_t depth) -> std::uint32_t {
      if (lo >= hi) return kNoStream;
      const std::size_t mid = lo + (hi - lo) / 2;
      const std::size_t node = kids[mid];
      red[node] = depth >= full ? 1 : 0;
      left[node] = build(lo, mid, depth + 1);
      right[node] = build(mid + 1, hi, depth + 1);
      return id[node];
    };
    // child holds the directory id of the tree's top node, not its index in entries_.
    child[e] = build(0, kids.size(), 0);
  }

  // The directory's sectors are reserved now, so its start is fixed before the other chains are
  // placed.
  const std::uint32_t dir_start = static_cast<std::uint32_t>(next);
  // The directory's sectors are filled in once the stream starts are known.
  const std::size_t dir_first = next;
  for (std::size_t k = 0; k < dir_sectors; ++k) {
    fat[next] = k + 1 < dir_sectors ? static_cast<std::uint32_t>(next + 1) : kEndOfChain;
    ++next;
  }
  std::string mini_fat_bytes(mini_fat.size() * 4, '\0');
  for (std::size_t k = 0; k < mini_fat.size(); ++k)
    Put32(mini_fat_bytes.data() + 4 * k, mini_fat[k]);
  // The mini FAT's last sector is filled with free entries.
  mini_fat_bytes.resize(mini_fat_sectors * ss, '\xFF');
  // The order of these place calls fixes where each chain lands. A missing mini FAT or mini stream
  // gets the end marker as its start.
  const std::uint32_t mini_fat_start = place(mini_fat_bytes);
  const std::uint32_t mini_start = place(mini);
  for (std::size_t e : big) start[e] = place(entries_[e].data);

  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t e = order[k];
    const Entry& en = entries_[e];
    char* r = dir.data() + k * kEntrySize;
    // At most 31 units are written. The length field counts the terminating zero, so 10 units
    // store 22.
    const std::size_t n = std::min<std::size_t>(en.name.size(), 31);
    for (std::size_t i = 0; i < n; ++i) Put16(r + 2 * i, en.name[i]);
    Put16(r + 0x40, static_cast<std::uint16_t>((n + 1) * 2));
    r[0x42] = static_cast<char>(en.type);
    // The colour byte is 0 for red and 1 for black.
    r[0x43] = red[e] ? 0 : 1;
    Put32(r + 0x44, left[e]);
    Put32(r + 0x48, right[e]);
    Put32(r + 0x4C, child[e]);
    std::memcpy(r + 0x50, en.clsid, 16);
    Put32(r + 0x60, en.state_bits);
    Put64(r + 0x64, en.created);
    Put64(r + 0x6C, en.modified);
    // The root carries the mini stream's start and size. Storages leave both fields zero.
    if (en.type == kRoot) {
      Put32(r + 0x74, mini_start);
      Put64(r + 0x78, mini.size());
    } else if (en.type == kStream) {
      Put32(r + 0x74, start[e]);
      Put64(r + 0x78, en.data.size());
    }
  }
  // The finished directory fills the sectors reserved for it above.
  std::memcpy(sector(dir_first), dir.data(), dir.size());

  // The FAT and the DIFAT sectors that list the FAT sectors past the first 109.
  for (std::size_t k = 0; k < fat_sectors; ++k) {
    // FAT sectors are sectors 0 to fat_sectors - 1, so sector k holds entries k * per_fat onward.
    for (std::size_t i = 0; i < per_fat; ++i) Put32(sector(k) + 4 * i, fat[k * per_fat + i]);
  }
  // DIFAT sector d lists FAT sectors from 109 + d * (per_fat - 1) on, in the order they were laid
  // out. Unused slots are free, and the last slot links to the next DIFAT sector or holds the end
  // marker.
  for (std::size_t d = 0; d < difat_sectors; ++d) {
    char* s = sector(fat_sectors + d);
    for (std::size_t i = 0; i < per_fat - 1; ++i) {
      const std::size_t f = kHeaderDifat + d * (per_fat - 1) + i;
      Put32(s + 4 * i, f < fat_sectors ? static_cast<std::uint32_t>(f) : kFreeSect);
    }
    Put32(s + 4 * (per_fat - 1),
          d + 1 < difat_sectors ? static_cast<std::uint32_t>(fat_sectors + d + 1) : kEndOfChain);
  }

  // Each field the parser checks is written with the value it requires. The offsets 0x2C to 0x48
  // point at the chains laid out above.
  char* h = out.data();
  std::memcpy(h, kSignature, 8);
  Put16(h + 0x18, 0x003E);
  Put16(h + 0x1A, static_cast<std::uint16_t>(major_version_));
  Put16(h + 0x1C, 0xFFFE);
  Put16(h + 0x1E, major_version_ == 4 ? 12 : 9);
  Put16(h + 0x20, 6);
  Put32(h + 0x28, major_version_ == 4 ? static_cast<std::uint32_t>(dir_sectors) : 0);
  Put32(h + 0x2C, static_cast<std::uint32_t>(fat_sectors));
  Put32(h + 0x30, dir_start);
  Put32(h + 0x38, static_cast<std::uint32_t>(kMiniCutoff));
  Put32(h + 0x3C, mini_fat_start);
  Put32(h + 0x40, static_cast<std::uint32_t>(mini_fat_sectors));
  // The first DIFAT sector comes directly after the last FAT sector.
  Put32(h + 0x44, difat_sectors > 0 ? static_cast<std::uint32_t>(fat_sectors) : kEndOfChain);
  Put32(h + 0x48, static_cast<std::uint32_t>(difat_sectors));
  for (std::size_t i = 0; i < kHeaderDifat; ++i) {
    // The header's slots list FAT sectors 0 to 108. Any slot past fat_sectors is free.
    Put32(h + 0x4C + 4 * i, i < fat_sectors ? static_cast<std::uint32_t>(i) : kFreeSect);
  }
  return out;
}

}  // namespace trevalo::office
