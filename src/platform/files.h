// Plain file-system helpers used across the system. Paths use "/" (on Windows
// "\" is taken too) and are UTF-8 text.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevalo::files {

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whole file as bytes; throws FileError with the path and the reason.
std::string ReadBytes(const std::string& path);
// Whole file as bytes, or nullopt when it cannot be read.
std::optional<std::string> TryReadBytes(const std::string& path);

// Writes through a temporary file in the same folder that is then renamed
// over the target, so a failure never leaves half a file. Throws FileError.
void WriteAtomic(const std::string& path, const std::string& bytes);

bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);

// Creates `path` as a new empty file (on Linux readable and writable by the
// user only) when nothing stands there yet. False when it could not:
// `reason` then holds the system's reason, or is empty when the name is taken.
bool CreateNewFile(const std::string& path, std::string& reason);

// Deletes a file (not a folder); false when it could not be deleted.
bool RemoveFile(const std::string& path);
// Renames; throws FileError on failure.
void Rename(const std::string& from, const std::string& to);
// Creates one folder; throws FileError when it cannot (it exists, no parent...).
void MakeDirectory(const std::string& path);
// Removes an empty folder; false on failure.
bool RemoveDirectory(const std::string& path);

// Regular files directly in `dir` (no links followed out, no subfolders),
// full paths, sorted by file name.
std::vector<std::string> ListFiles(const std::string& dir);

// The folder of the running program, without a trailing "/".
std::string ProgramFolder();

std::string WithSlash(const std::string& folder);  // "a" -> "a/"; "a/" stays
std::string BaseName(const std::string& path);    // "a/b.bas" -> "b.bas"
std::string DirName(const std::string& path);     // "a/b.bas" -> "a"; "b" -> "."
std::string Stem(const std::string& path);        // "a/b.bas" -> "b"
std::string Extension(const std::string& path);   // "a/b.bas" -> ".bas"
// Absolute and without "." or ".." parts (on Windows with "/" between the
// parts, the drive kept).
std::string AbsolutePath(const std::string& path);

// For code that uses std::filesystem: our UTF-8 path as the system's path
// (on Windows UTF-16, whatever the code page), and back (with "/").
std::filesystem::path NativePath(const std::string& path);
std::string FromNativePath(const std::filesystem::path& path);

}  // namespace trevalo::files
