// File-system helpers over the Windows calls. File names cross the system
// boundary as UTF-16, so any name works whatever the system's code page.
// Every error names the path and the reason the system gave.
#include <algorithm>
#include <atomic>

#include "platform/files.h"
#include "platform/wide.h"

namespace trevalo::files {

namespace {

using wide::Widen;

std::string Reason(DWORD code = ::GetLastError()) { return wide::ErrorMessage(code); }

DWORD Attributes(const std::string& path) { return ::GetFileAttributesW(Widen(path).c_str()); }

// Closes a handle when it goes out of scope.
struct Handle {
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
  bool Close() {
    const bool closed = ::CloseHandle(h) != 0;
    h = INVALID_HANDLE_VALUE;
    return closed;
  }
};

bool WriteAll(HANDLE h, const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(h, p, chunk, &written, nullptr)) return false;
    p += written;
    left -= written;
  }
  return true;
}

}  // namespace

std::string ReadBytes(const std::string& path) {
  Handle file(::CreateFileW(Widen(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) throw FileError("cannot read " + path + ": " + Reason());
  std::string bytes;
  LARGE_INTEGER size;
  if (::GetFileSizeEx(file.h, &size) && size.QuadPart > 0) {
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  }
  char buf[65536];
  while (true) {
    DWORD n = 0;
    if (!::ReadFile(file.h, buf, sizeof buf, &n, nullptr)) {
      throw FileError("cannot read " + path + ": " + Reason());
    }
    if (n == 0) break;
    bytes.append(buf, n);
  }
  return bytes;
}

void WriteAtomic(const std::string& path, const std::string& bytes) {
  // ReplaceFileW is given full paths: some of its implementations (Wine's)
  // refuse relative ones.
  const std::string target = AbsolutePath(path);
  const std::string dir = DirName(target);
  const DWORD old = Attributes(target);
  const bool existed = old != INVALID_FILE_ATTRIBUTES;
  if (existed && (old & FILE_ATTRIBUTE_DIRECTORY)) {
    throw FileError("cannot write " + path + ": it is a folder");
  }
  // A read-only file is left alone, as Windows programs leave it (a rename
  // over it could otherwise succeed).
  if (existed && (old & FILE_ATTRIBUTE_READONLY)) {
    throw FileError("cannot write " + path + ": the file is read-only");
  }

  static std::atomic<unsigned> counter{0};
  std::string temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = dir + "/." + BaseName(target) + "." + std::to_string(::GetCurrentProcessId()) + "-" +
           std::to_string(counter++) + ".tmp";
    h = ::CreateFileW(Widen(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (h == INVALID_HANDLE_VALUE) throw FileError("cannot write " + path + ": " + Reason());
  Handle file(h);

  const auto fail = [&](const std::string& reason) {
    if (file.ok()) file.Close();
    ::DeleteFileW(Widen(temp).c_str());
    throw FileError("cannot write " + path + ": " + reason);
  };
  if (!WriteAll(file.h, bytes)) fail(Reason());
  if (!::FlushFileBuffers(file.h)) fail(Reason());
  if (!file.Close()) fail(Reason());
  // Replacing keeps the old file's attributes and permissions on the new one,
  // as the Linux side keeps its mode; a new file is simply moved in place.
  const std::wstring wtarget = Widen(target), wtemp = Widen(temp);
  if (existed) {
    if (!::ReplaceFileW(wtarget.c_str(), wtemp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                        nullptr, nullptr)) {
      fail(Reason());
    }
  } else if (!::MoveFileExW(wtemp.c_str(), wtarget.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    fail(Reason());
  }
}

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool CreateNewFile(const std::string& path, std::string& reason) {
  reason.clear();
  const HANDLE h = ::CreateFileW(wide::Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    ::CloseHandle(h);
    return true;
  }
  const DWORD code = ::GetLastError();
  if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) reason = Reason(code);
  return false;
}

bool IsDirectory(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsRegularFile(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY) &&
         !(a & FILE_ATTRIBUTE_DEVICE);
}

bool RemoveFile(const std::string& path) {
  const DWORD a = Attributes(path);
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  // A link to a folder is removed as the link it is, never followed.
  if (a & FILE_ATTRIBUTE_DIRECTORY) {
    return (a & FILE_ATTRIBUTE_REPARSE_POINT) && ::RemoveDirectoryW(Widen(path).c_str());
  }
  return ::DeleteFileW(Widen(path).c_str()) != 0;
}

void Rename(const std::string& from, const std::string& to) {
  if (!::MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    throw FileError("cannot rename " + from + " to " + to + ": " + Reason());
  }
}

void MakeDirectory(const std::string& path) {
  if (!::CreateDirectoryW(Widen(path).c_str(), nullptr)) {
    throw FileError("cannot create the folder " + path + ": " + Reason());
  }
}

bool RemoveDirectory(const std::string& path) {
  return ::RemoveDirectoryW(Widen(path).c_str()) != 0;
}

std::vector<std::string> ListFiles(const std::string& dir) {
  const std::string prefix =
      dir.ends_with('/') || dir.ends_with('\\') ? dir : dir + "/";
  WIN32_FIND_DATAW found;
  HANDLE h = ::FindFirstFileExW(Widen(prefix + "*").c_str(), FindExInfoBasic, &found,
                                FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    // A folder that is not there holds no files; any other failure is news.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
    throw FileError("cannot list the folder " + dir + ": " + Reason(code));
  }
  std::vector<std::string> names;
  do {
    // Folders and links are passed over, as on Linux.
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                                  FILE_ATTRIBUTE_DEVICE)) {
      continue;
    }
    names.push_back(wide::Narrow(found.cFileName));
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  paths.reserve(names.size());
  for (const auto& name : names) paths.push_back(prefix + name);
  return paths;
}

std::string ProgramFolder() {
  std::wstring buf(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return ".";
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  return DirName(FromNativePath(std::filesystem::path(buf)));
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(NativePath(path), ec);
  if (ec) throw FileError("cannot make " + path + " absolute: " + ec.message());
  std::string result = FromNativePath(p.lexically_normal());
  while (result.size() > 1 && result.ends_with('/') && !(result.size() == 3 && result[1] == ':')) {
    result.pop_back();
  }
  return result;
}

std::filesystem::path NativePath(const std::string& path) {
  return std::filesystem::path(Widen(path));
}

std::string FromNativePath(const std::filesystem::path& path) {
  return wide::Narrow(path.generic_wstring());
}

}  // namespace trevalo::files
