// Profile (INI) files, read and written a whole section at a time, with the
// semantics the add-in relies on: section names compared without regard to
// case, a write replaces the whole section, a read returns the entry lines in
// file order. Files keep their encoding and line endings; writes are atomic.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevalo::profile {

struct SectionRead {
  std::vector<std::string> entries;  // entry lines in file order
  // The count a section read reports: the characters of the entries each with
  // its terminating NUL (0 when the section is missing or empty, or the file
  // cannot be read). With a buffer limit the list is cut as the system cuts it
  // and the count is buffer_size - 2.
  std::size_t count = 0;
};

// Reads the section's entry lines. Comment lines (first non-blank ";") and
// empty lines are skipped; a line without "=" comes back as it stands; the
// text of a line is kept exactly, blanks included. buffer_size 0 reads the
// whole section; otherwise the result is cut as a buffer of that many bytes
// (counted in the file's bytes) would cut it.
SectionRead ReadSection(const std::string& path, const std::string& section,
                        std::size_t buffer_size = 0);
// The same read, shared: while the file stays unchanged every read of the
// section hands out the one remembered result, not a copy of it.
std::shared_ptr<const SectionRead> ReadSectionShared(const std::string& path,
                                                     const std::string& section,
                                                     std::size_t buffer_size = 0);

// While one lives on a thread, each section of a file is read once on that
// thread: later reads hand out what the first one gave, without looking at
// the file again. For work during which the settings cannot change (one
// file's formatting), where checking the file on every read would cost more
// than the work itself. A write or removal through this interface drops what
// is held of that file. Scopes nest; the innermost one holds the reads.
class HeldReads {
 public:
  HeldReads();
  ~HeldReads();
  HeldReads(const HeldReads&) = delete;
  HeldReads& operator=(const HeldReads&) = delete;

  // Drops what every scope of this thread holds of `path`.
  static void Forget(const std::string& path);

 private:
  friend std::shared_ptr<const SectionRead> ReadSectionShared(const std::string&,
                                                              const std::string&, std::size_t);
  struct Key {
    std::string path, section;
    std::size_t buffer_size;
    auto operator<=>(const Key&) const = default;
  };
  std::map<Key, std::shared_ptr<const SectionRead>> reads_;
  HeldReads* outer_;
};

// Replaces the whole section with `entries` (the section is created at the end
// of the file, the file when missing). Returns false when the file cannot be
// written (nothing is changed then), or when an entry cannot be held in the
// file's encoding.
bool WriteSection(const std::string& path, const std::string& section,
                  const std::vector<std::string>& entries);

// Removes every section of that name with its entry lines (what a registry
// key's removal needs). True when no such section is left, the file missing
// included; false when the file cannot be written.
bool DeleteSection(const std::string& path, const std::string& section);

}  // namespace trevalo::profile
