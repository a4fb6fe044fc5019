// Compound files: the container of .xls, .doc, .ppt and of the VBA project
// part (vbaProject.bin) inside the zip-based formats. A small file system in
// one file: fixed-size sectors chained by a table (the FAT), small streams
// kept in 64-byte pieces inside one "mini stream", and a directory of
// storages (folders) and streams whose siblings form a sorted tree.
//
// CompoundFile reads the whole file into memory, lets streams and storages
// be changed, and writes the whole file anew. Everything not changed comes
// back as it was: stream bytes, entry names as written (letter case
// included), class ids, state bits, times, empty storages and the sector
// size (512 or 4096 bytes). What does not survive a rewrite is what nobody
// can see: the order of directory entries, the place of sectors, unused
// sectors and entries, entries the directory tree does not reach, and the
// shape of the sibling trees.
//
// Additions to the interface first agreed (all source compatible): Create,
// Info with EntryInfo, and MajorVersion. Behaviour to know: Parse refuses a
// storage holding two names equal but for letter case, and a name holding
// '/', as paths could not tell them apart; errors of every member name the
// file as `what` did.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "office/office_error.h"

namespace trevalo::office {

class CompoundFile {
 public:
  // Parses the whole file. Throws OfficeError naming `what` (usually the file
  // path) and the place of the damage: a bad signature or version, a sector
  // number past the file, a chain that loops or that two streams share, a
  // size past the file, a directory entry reached twice, a damaged mini
  // stream. Nothing is allocated for a count the file is too small to hold.
  static CompoundFile Parse(std::string_view bytes, const std::string& what);
  // Added beside the agreed interface: an empty compound file (only the
  // root storage) of major version 3 or 4; `what` names it in errors.
  static CompoundFile Create(int major_version, const std::string& what);

  // Paths are entry names joined by '/', relative to the root ("" is the
  // root itself). Names are compared without letter case, as the format
  // does: each character uppercased on its own (ASCII, Latin, Greek,
  // Cyrillic and Armenian letters, and full-width Latin letters; other
  // characters compare as they are). Names may hold the characters \x01 to
  // \x1f, as in "\x05DigitalSignature" or "\x03VBFrame". Names travel as
  // UTF-8.
  bool Exists(const std::string& path) const;
  bool IsStorage(const std::string& path) const;  // the root is a storage
  bool IsStream(const std::string& path) const;
  // The names in a storage as stored, in the order of the format's sibling
  // tree: shorter names first, then by uppercased characters. Throws
  // OfficeError when `path` is not a storage.
  std::vector<std::string> Children(const std::string& path) const;
  // Throws OfficeError when `path` is not a stream.
  std::string ReadStream(const std::string& path) const;

  // Added beside the agreed interface: what the directory keeps about an
  // entry besides its name and bytes, all kept by Serialize. Throws
  // OfficeError when `path` does not exist.
  struct EntryInfo {
    std::string clsid;  // 16 bytes as stored
    std::uint32_t state_bits = 0;
    std::uint64_t created = 0;   // FILETIME as stored
    std::uint64_t modified = 0;  // FILETIME as stored
    bool operator==(const EntryInfo&) const = default;
  };
  EntryInfo Info(const std::string& path) const;

  // Creates or replaces a stream. The parent storage must exist; a name
  // must have 1 to 31 characters and none of / \ : !. Throws OfficeError
  // otherwise, and when `path` is a storage.
  void WriteStream(const std::string& path, std::string bytes);
  // Creates an empty storage; nothing happens when it already exists. The
  // parent must exist; throws OfficeError when `path` is a stream.
  void AddStorage(const std::string& path);
  // Removes a stream, or a storage with everything below it. Throws
  // OfficeError when `path` does not exist or is the root.
  void Remove(const std::string& path);
  // True once anything was written, added or removed.
  bool Modified() const { return modified_; }

  // The whole file, written anew: the directory with every storage and
  // stream, each sibling tree balanced and coloured as a valid red-black
  // tree; streams under 4096 bytes in the mini stream, the others in their
  // own sectors; the FAT and its extension (DIFAT) sized to cover every
  // sector including their own; the unused end of every sector zeroed. The
  // header keeps the original major version and so the sector size.
  std::string Serialize() const;

  // Added beside the agreed interface: the major version, 3 (512-byte
  // sectors) or 4 (4096-byte sectors).
  int MajorVersion() const { return major_version_; }

 private:
  struct Entry {
    std::u16string name;    // as stored
    std::string utf8;       // the same for callers
    std::uint8_t type = 0;  // 1 storage, 2 stream, 5 root
    std::uint8_t clsid[16] = {};
    std::uint32_t state_bits = 0;
    std::uint64_t created = 0;
    std::uint64_t modified = 0;
    std::string data;                   // a stream's bytes
    std::vector<std::size_t> children;  // indexes into entries_, sorted
  };
  friend class CompoundFileParser;

  CompoundFile() = default;
  // The entry at `path`, or npos.
  std::size_t Find(const std::string& path) const;
  // The parent storage of `path` (which must exist) and the last name.
  std::size_t ParentOf(const std::string& path, std::string* name) const;
  std::size_t Insert(std::size_t parent, Entry entry);
  const Entry& At(const std::string& path, const char* wanted) const;

  std::vector<Entry> entries_;  // [0] is the root
  std::string what_;            // names the file in errors
  int major_version_ = 3;
  bool modified_ = false;
};

}  // namespace trevalo::office
