// Whole-section reads and writes of profile (INI) files. The file is decoded
// once, its lines found once, and a write rebuilds the text in one pass, so
// sections of thousands of entries cost linear time. A section read of a file
// that has not changed since it was last read is answered from memory.
#include "platform/profile.h"

#ifdef _WIN32
#include "platform/wide.h"
#else
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/text.h"

namespace trevalo::profile {

namespace {

// One line of a text: [begin, end) is its text, `next` where the following
// line starts (past its CR LF, LF or CR).
struct Line {
  std::size_t begin, end, next;
};

std::vector<Line> SplitLines(std::string_view t) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  while (begin < t.size()) {
    std::size_t end = t.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) {
      lines.push_back({begin, t.size(), t.size()});
      break;
    }
    std::size_t next = end + 1;
    if (t[end] == '\r' && next < t.size() && t[next] == '\n') ++next;
    lines.push_back({begin, end, next});
    begin = next;
  }
  return lines;
}

// The file's own line ending: that of its first line; CR LF when it has none.
std::string LineEnding(std::string_view t) {
  const std::size_t end = t.find_first_of("\r\n");
  if (end == std::string_view::npos) return "\r\n";
  if (t[end] == '\n') return "\n";
  return end + 1 < t.size() && t[end + 1] == '\n' ? "\r\n" : "\r";
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A section header "[Name]", blanks allowed around it; *name gets the name.
bool IsHeader(std::string_view line, std::string_view* name) {
  line = TrimSpaces(line);
  if (!line.starts_with('[')) return false;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  if (name) *name = TrimSpaces(line.substr(1, close - 1));
  return true;
}

// An entry line: neither empty (or blank only), nor a comment, nor a header.
bool IsEntry(std::string_view line) {
  const std::string_view t = TrimSpaces(line);
  return !t.empty() && t.front() != ';' && !IsHeader(line, nullptr);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A section found in the lines: its header line, and the range of lines that
// belong to it up to and including its last entry line. Blank and comment
// lines after the last entry are left to whatever follows.
struct SectionSpan {
  std::size_t header;
  std::size_t first;  // first line after the header
  std::size_t stop;   // one past the last entry line (== first when none)
};

std::vector<SectionSpan> FindSections(std::string_view t, const std::vector<Line>& lines,
                                      std::string_view section, bool first_only) {
  std::vector<SectionSpan> found;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    const std::string_view line = t.substr(lines[i].begin, lines[i].end - lines[i].begin);
    if (!IsHeader(line, &name) || !SameName(name, section)) continue;
    SectionSpan span{i, i + 1, i + 1};
    std::size_t k = i + 1;
    for (; k < lines.size(); ++k) {
      const std::string_view l = t.substr(lines[k].begin, lines[k].end - lines[k].begin);
      if (IsHeader(l, nullptr)) break;
      if (IsEntry(l)) span.stop = k + 1;
    }
    found.push_back(span);
    if (first_only) break;
    i = k - 1;
  }
  return found;
}

// The file as the writers see it: decoded text, encoding, line ending.
struct Loaded {
  DecodedText decoded;
  std::string eol;
};

// nullopt when the file exists but cannot be read; a missing file loads as
// an empty UTF-8 text with CR LF line endings.
std::optional<Loaded> Load(const std::string& path) {
  Loaded loaded;
  if (files::Exists(path)) {
    const auto bytes = files::TryReadBytes(path);
    if (!bytes) return std::nullopt;
    loaded.decoded = Decode(*bytes);
  }
  loaded.eol = LineEnding(loaded.decoded.utf8);
  return loaded;
}

bool Store(const std::string& path, const std::string& text, const Encoding& enc) {
  try {
    files::WriteAtomic(path, Encode(text, enc));
    return true;
  } catch (const EncodingError&) {
    return false;
  } catch (const files::FileError&) {
    return false;
  }
}

// A section name or an entry must read back as itself, or a later read would
// see another section, lose the entry or split it.
bool ValidSectionName(std::string_view s) {
  return !s.empty() && TrimSpaces(s) == s && s.find_first_of("]\r\n", 0) == std::string_view::npos &&
         s.find('\0') == std::string_view::npos;
}

bool ValidEntry(std::string_view e) {
  return e.find_first_of("\r\n") == std::string_view::npos &&
         e.find('\0') == std::string_view::npos && IsEntry(e);
}

// Bytes that `s` takes in `enc`, without the BOM; used only to cut one entry
// at the buffer's end.
std::size_t EncodedSize(std::string_view s, const Encoding& enc) {
  if (enc.kind == Encoding::Kind::kUtf8) return s.size();
  if (enc.kind == Encoding::Kind::kBytes) return text::Length(s);
  return Encode(s, enc).size();
}

}  // namespace

namespace {

// What tells one state of a file from another: a write changes the size or
// the times (the change time cannot be set back by anyone), a replacement by
// rename changes the inode.
struct FileStamp {
  std::uint64_t device;
  std::uint64_t inode;
  std::uint64_t size;
  std::int64_t modified_ns;
  std::int64_t changed_ns;
  bool operator==(const FileStamp&) const = default;
};

// Whether a read that starts at `now_ns` may be kept: a file written in the
// same tick of the file system's clock as our read could be written again
// with the same times and size, so only a file that has stood still for
// longer than a tick is remembered (a file system whose times carry no
// fractions of a second may tick once in two seconds).
bool Settled(const FileStamp& stamp, std::int64_t now_ns) {
  const bool coarse =
      stamp.modified_ns % 1000000000 == 0 && stamp.changed_ns % 1000000000 == 0;
  const std::int64_t tick = coarse ? 2100000000 : 100000000;
  return std::max(stamp.modified_ns, stamp.changed_ns) < now_ns - tick;
}

#ifdef _WIN32

// Windows times count 100 ns from 1601; taken from 1970 on, in nanoseconds,
// they fit the same 64 bits as on Linux.
std::int64_t Nanoseconds(std::int64_t ticks) { return (ticks - 116444736000000000) * 100; }
std::int64_t Nanoseconds(const FILETIME& t) {
  return Nanoseconds(static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime));
}

// The file's stamp: its volume and file index stand for device and inode,
// its last write and change times for the two times.
std::optional<FileStamp> StampOf(const std::string& path, bool* settled) {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  const HANDLE h = ::CreateFileW(wide::Widen(path).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  const bool ok = ::GetFileInformationByHandle(h, &info) &&
                  ::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic);
  ::CloseHandle(h);
  if (!ok || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  FileStamp stamp{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                  (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                  Nanoseconds(info.ftLastWriteTime), Nanoseconds(basic.ChangeTime.QuadPart)};
  *settled = Settled(stamp, Nanoseconds(now));
  return stamp;
}

#else

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The file's stamp, and whether a read that starts now may be kept.
std::optional<FileStamp> StampOf(const std::string& path, bool* settled) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  FileStamp stamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                  static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim),
                  Nanoseconds(st.st_ctim)};
  *settled = Settled(stamp, Nanoseconds(now));
  return stamp;
}

#endif

// Sections read from files that were unchanged since: per file, its stamp
// and the reads made of that state. Each thread keeps its own, so that the
// workers of a parallel `format` need no lock.
struct Remembered {
  FileStamp stamp;
  std::map<std::pair<std::string, std::size_t>, std::shared_ptr<const SectionRead>> reads;
};
std::map<std::string, Remembered>& ReadCache() {
  thread_local std::map<std::string, Remembered> cache;
  return cache;
}
// Bounds on what is kept; the settings file needs a handful of entries.
constexpr std::size_t kCachedFiles = 8;
constexpr std::size_t kCachedReadsPerFile = 16;

SectionRead ReadSectionFromFile(const std::string& path, const std::string& section,
                                std::size_t buffer_size);

// The innermost HeldReads of this thread (a plain pointer: the scopes own
// their reads, so nothing here needs destroying when a thread ends).
thread_local HeldReads* g_held = nullptr;

}  // namespace

HeldReads::HeldReads() : outer_(g_held) { g_held = this; }
HeldReads::~HeldReads() { g_held = outer_; }

void HeldReads::Forget(const std::string& path) {
  for (HeldReads* h = g_held; h; h = h->outer_) {
    std::erase_if(h->reads_, [&](const auto& r) { return r.first.path == path; });
  }
}

namespace {

// A read through the cache of unchanged files.
std::shared_ptr<const SectionRead> ReadSectionKept(const std::string& path,
                                                  const std::string& section,
                                                  std::size_t buffer_size) {
  bool settled = false;
  const std::optional<FileStamp> stamp = StampOf(path, &settled);
  auto& cache = ReadCache();
  auto file = cache.find(path);
  if (file != cache.end() && (!stamp || !(file->second.stamp == *stamp))) {
    cache.erase(file);
    file = cache.end();
  }
  const auto key = std::make_pair(section, buffer_size);
  if (file != cache.end()) {
    const auto hit = file->second.reads.find(key);
    if (hit != file->second.reads.end()) return hit->second;
  }
  auto result =
      std::make_shared<const SectionRead>(ReadSectionFromFile(path, section, buffer_size));
  if (stamp && settled) {
    if (file == cache.end()) {
      if (cache.size() >= kCachedFiles) cache.clear();
      file = cache.emplace(path, Remembered{*stamp, {}}).first;
    }
    if (file->second.reads.size() >= kCachedReadsPerFile) file->second.reads.clear();
    file->second.reads.emplace(key, result);
  }
  return result;
}

}  // namespace

std::shared_ptr<const SectionRead> ReadSectionShared(const std::string& path,
                                                     const std::string& section,
                                                     std::size_t buffer_size) {
  if (!g_held) return ReadSectionKept(path, section, buffer_size);
  HeldReads::Key key{path, section, buffer_size};
  auto hit = g_held->reads_.find(key);
  if (hit == g_held->reads_.end()) {
    hit = g_held->reads_.emplace(std::move(key), ReadSectionKept(path, section, buffer_size)).first;
  }
  return hit->second;
}

SectionRead ReadSection(const std::string& path, const std::string& section,
                        std::size_t buffer_size) {
  return *ReadSectionShared(path, section, buffer_size);
}

namespace {

SectionRead ReadSectionFromFile(const std::string& path, const std::string& section,
                                std::size_t buffer_size) {
  SectionRead result;
  const auto bytes = files::TryReadBytes(path);
  if (!bytes) return result;
  const DecodedText decoded = Decode(*bytes);
  const std::string_view t = decoded.utf8;
  const std::vector<Line> lines = SplitLines(t);
  const auto spans = FindSections(t, lines, section, true);
  if (spans.empty()) return result;

  // In a legacy code page the count is in the file's bytes. CR and LF never
  // occur inside a character there, so the file's raw lines match the decoded
  // ones one for one and give each entry's byte length directly.
  const bool legacy = decoded.encoding.kind == Encoding::Kind::kLegacy;
  std::vector<Line> raw_lines;
  if (legacy) raw_lines = SplitLines(*bytes);
  const auto byte_size = [&](std::size_t i) -> std::size_t {
    const std::size_t n = lines[i].end - lines[i].begin;
    switch (decoded.encoding.kind) {
      case Encoding::Kind::kUtf8:
        return n;
      case Encoding::Kind::kBytes:
        return text::Length(t.substr(lines[i].begin, n));
      case Encoding::Kind::kLegacy:
        if (raw_lines.size() == lines.size()) return raw_lines[i].end - raw_lines[i].begin;
        return EncodedSize(t.substr(lines[i].begin, n), decoded.encoding);
    }
    return n;
  };

  std::vector<std::size_t> entry_lines;
  std::size_t count = 0;
  for (std::size_t i = spans[0].first; i < spans[0].stop; ++i) {
    if (!IsEntry(t.substr(lines[i].begin, lines[i].end - lines[i].begin))) continue;
    entry_lines.push_back(i);
    count += byte_size(i) + 1;
  }

  // The whole list needs its entries with their NULs and one closing NUL.
  if (buffer_size == 0 || count + 1 <= buffer_size) {
    result.entries.reserve(entry_lines.size());
    for (const std::size_t i : entry_lines) {
      result.entries.emplace_back(t.substr(lines[i].begin, lines[i].end - lines[i].begin));
    }
    result.count = count;
    return result;
  }

  // Too long: the list is cut after buffer_size - 2 bytes and closed there
  // with two NULs; an entry cut on the way comes back cut, at a character
  // boundary.
  const std::size_t limit = buffer_size >= 2 ? buffer_size - 2 : 0;
  std::size_t pos = 0;
  for (const std::size_t i : entry_lines) {
    if (pos >= limit) break;
    const std::string_view line = t.substr(lines[i].begin, lines[i].end - lines[i].begin);
    const std::size_t size = byte_size(i);
    if (pos + size <= limit) {
      result.entries.emplace_back(line);
      pos += size + 1;
      continue;
    }
    std::size_t keep = 0, used = 0;
    while (keep < line.size()) {
      const std::size_t n = text::ByteOffset(line.substr(keep), 1);
      const std::size_t b = EncodedSize(line.substr(keep, n), decoded.encoding);
      if (pos + used + b > limit) break;
      used += b;
      keep += n;
    }
    if (keep > 0) result.entries.emplace_back(line.substr(0, keep));
    break;
  }
  result.count = limit;
  return result;
}

}  // namespace

bool WriteSection(const std::string& path, const std::string& section,
                  const std::vector<std::string>& entries) {
  HeldReads::Forget(path);
  if (!ValidSectionName(section)) return false;
  for (const auto& e : entries) {
    if (!ValidEntry(e)) return false;
  }
  const auto loaded = Load(path);
  if (!loaded) return false;
  const std::string_view t = loaded->decoded.utf8;
  const std::string& eol = loaded->eol;
  const std::vector<Line> lines = SplitLines(t);
  const auto spans = FindSections(t, lines, section, true);

  std::size_t size = t.size() + section.size() + 4 + 2 * eol.size();
  for (const auto& e : entries) size += e.size() + eol.size();
  std::string out;
  out.reserve(size);

  std::size_t rest;  // where the untouched tail of the file starts
  if (spans.empty()) {
    out.append(t);
    if (!t.empty() && t.back() != '\n' && t.back() != '\r') out += eol;
    out += '[';
    out += section;
    out += ']';
    out += eol;
    rest = t.size();
  } else {
    const SectionSpan& s = spans[0];
    const Line& header = lines[s.header];
    out.append(t.substr(0, header.next));
    if (header.next == header.end) out += eol;  // header was the last line
    rest = s.stop > s.first ? lines[s.stop - 1].next : header.next;
  }
  for (const auto& e : entries) {
    out += e;
    out += eol;
  }
  out.append(t.substr(rest));
  return Store(path, out, loaded->decoded.encoding);
}

bool DeleteSection(const std::string& path, const std::string& section) {
  HeldReads::Forget(path);
  if (!files::Exists(path)) return true;
  const auto loaded = Load(path);
  if (!loaded) return false;
  const std::string_view t = loaded->decoded.utf8;
  const std::vector<Line> lines = SplitLines(t);
  const auto spans = FindSections(t, lines, section, false);
  if (spans.empty()) return true;
  std::string out;
  out.reserve(t.size());
  std::size_t from = 0;
  for (const auto& s : spans) {
    out.append(t.substr(from, lines[s.header].begin - from));
    from = lines[s.stop - 1].next;
  }
  out.append(t.substr(from));
  return Store(path, out, loaded->decoded.encoding);
}

}  // namespace trevalo::profile
