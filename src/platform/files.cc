// File-system helpers over POSIX calls (the Windows calls are in
// files_win.cc). Every error names the path and the reason the system gave.
#include "platform/files.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace trevalo::files {

#ifndef _WIN32

namespace {

std::string Reason() { return std::strerror(errno); }

// Writes all of `bytes` to fd, through short writes and interruptions.
bool WriteAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Where a write of `path` must land: through a symbolic link to the file it
// names, so that replacing the file keeps the link.
std::string WriteTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) {
    throw FileError("cannot write " + path + ": it is a link to a missing file");
  }
  return resolved;
}

}  // namespace

std::string ReadBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError("cannot read " + path + ": " + Reason());
  std::string bytes;
  // Room for the whole file at once: growing by doubling could hold nearly
  // twice a large module's size for as long as its bytes are kept.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string reason = Reason();
      ::close(fd);
      throw FileError("cannot read " + path + ": " + reason);
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

void WriteAtomic(const std::string& path, const std::string& bytes) {
  const std::string target = WriteTarget(path);
  const std::string dir = DirName(target);
  // The new file takes the old one's permissions; a new file gets the usual
  // ones under the user's umask.
  struct stat st;
  const bool existed = ::stat(target.c_str(), &st) == 0;
  const mode_t mode = existed ? (st.st_mode & 07777) : 0666;

  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = dir + "/." + BaseName(target) + "." + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existed ? 0600 : mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw FileError("cannot write " + path + ": " + Reason());

  const auto fail = [&](const std::string& reason) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    throw FileError("cannot write " + path + ": " + reason);
  };
  if (!WriteAll(fd, bytes)) fail(Reason());
  if (existed && ::fchmod(fd, mode) != 0) fail(Reason());
  if (::fsync(fd) != 0) fail(Reason());
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) fail(Reason());
  if (::rename(temp.c_str(), target.c_str()) != 0) fail(Reason());
  // Make the rename itself durable; a failure here loses nothing already
  // written, so it is not reported.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

bool CreateNewFile(const std::string& path, std::string& reason) {
  reason.clear();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  if (errno != EEXIST) reason = Reason();
  return false;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

void Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    throw FileError("cannot rename " + from + " to " + to + ": " + Reason());
  }
}

void MakeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) != 0) {
    throw FileError("cannot create the folder " + path + ": " + Reason());
  }
}

bool RemoveDirectory(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

std::vector<std::string> ListFiles(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) {
    // A folder that is not there holds no files; any other failure is news.
    if (errno == ENOENT) return {};
    throw FileError("cannot list the folder " + dir + ": " + Reason());
  }
  const std::string prefix = dir.ends_with('/') ? dir : dir + "/";
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (::lstat((prefix + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      names.push_back(name);
    }
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  paths.reserve(names.size());
  for (const auto& name : names) paths.push_back(prefix + name);
  return paths;
}

std::string ProgramFolder() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  return DirName(std::string(buf, static_cast<std::size_t>(n)));
}

std::filesystem::path NativePath(const std::string& path) { return path; }

std::string FromNativePath(const std::filesystem::path& path) { return path.string(); }

#endif  // !_WIN32

namespace {

// Windows takes "\" as well as "/" between the parts of a path.
#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
// "C:" alone names the drive's current folder, not its root.
std::string KeepDriveRoot(std::string p) {
  if (p.size() == 2 && p[1] == ':') p += '/';
  return p;
}
#else
constexpr const char* kSeparators = "/";
bool IsSeparator(char c) { return c == '/'; }
std::string KeepDriveRoot(std::string p) { return p; }
#endif

}  // namespace

std::optional<std::string> TryReadBytes(const std::string& path) {
  try {
    return ReadBytes(path);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

std::string WithSlash(const std::string& folder) {
  return !folder.empty() && IsSeparator(folder.back()) ? folder : folder + "/";
}

std::string BaseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && IsSeparator(p.back())) p.pop_back();
  const std::size_t slash = p.find_last_of(kSeparators);
  return slash == std::string::npos || p.size() == 1 ? p : p.substr(slash + 1);
}

std::string DirName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && IsSeparator(p.back())) p.pop_back();
  if (KeepDriveRoot(p) != p) return KeepDriveRoot(p);  // a drive's root is its own parent
  const std::size_t slash = p.find_last_of(kSeparators);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return p.substr(0, 1);
  p.resize(slash);
  while (p.size() > 1 && IsSeparator(p.back())) p.pop_back();
  return KeepDriveRoot(p);
}

std::string Stem(const std::string& path) {
  const std::string base = BaseName(path);
  const std::size_t dot = base.rfind('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

std::string Extension(const std::string& path) {
  const std::string base = BaseName(path);
  const std::size_t dot = base.rfind('.');
  return dot == std::string::npos || dot == 0 ? "" : base.substr(dot);
}

#ifndef _WIN32

std::string AbsolutePath(const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_relative()) {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) {
      throw FileError("cannot make " + path + " absolute: " + Reason());
    }
    p = std::filesystem::path(cwd) / p;
  }
  std::string result = p.lexically_normal().string();
  while (result.size() > 1 && result.ends_with('/')) result.pop_back();
  return result;
}

#endif  // !_WIN32

}  // namespace trevalo::files
