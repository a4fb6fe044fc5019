// The user's temporary folder and unique empty files in it, on Windows. The
// system gives every user a temporary folder of their own (GetTempPathW), so
// it is used as it is.
#include "platform/temp.h"

#include <cstdio>
#include <random>

#include "platform/env.h"
#include "platform/files.h"
#include "platform/wide.h"

namespace trevalo::temp {

using files::FileError;

namespace {

std::string WithSlash(std::string folder) {
  if (!folder.ends_with('/') && !folder.ends_with('\\')) folder += '/';
  return folder;
}

}  // namespace

std::string TempFolder() {
  if (const auto tmpdir = env::Get("TMPDIR"); tmpdir && !tmpdir->empty()) {
    return WithSlash(*tmpdir);
  }
  wchar_t buf[MAX_PATH + 2];
  const DWORD n = ::GetTempPathW(MAX_PATH + 2, buf);
  if (n == 0 || n > MAX_PATH + 1) {
    throw FileError("cannot find the temporary folder: " + wide::ErrorMessage(::GetLastError()));
  }
  return WithSlash(files::FromNativePath(std::filesystem::path(std::wstring(buf, n))));
}

std::string OwnFolderIn(const std::string& base) {
  wchar_t user[256 + 1];
  DWORD size = 256 + 1;
  const std::string name = ::GetUserNameW(user, &size) ? wide::Narrow(user) : "user";
  const std::string folder = WithSlash(base) + "trevalo-" + name;
  if (!::CreateDirectoryW(wide::Widen(folder).c_str(), nullptr) &&
      ::GetLastError() != ERROR_ALREADY_EXISTS) {
    throw FileError("cannot create the temporary folder " + folder + ": " +
                    wide::ErrorMessage(::GetLastError()));
  }
  const DWORD a = ::GetFileAttributesW(wide::Widen(folder).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) {
    throw FileError("cannot use the temporary folder " + folder + ": " +
                    wide::ErrorMessage(::GetLastError()));
  }
  if (!(a & FILE_ATTRIBUTE_DIRECTORY) || (a & FILE_ATTRIBUTE_REPARSE_POINT)) {
    throw FileError("cannot use the temporary folder " + folder +
                    ": it is not a folder (a link or a file stands there)");
  }
  return folder + "/";
}

std::string CreateUniqueFile(const std::string& folder, const std::string& prefix) {
  const std::string base = WithSlash(folder);
  // Numbers 1 to FFFF, tried in turn from a random start, as many as there are.
  std::random_device seed;
  const unsigned start = seed() % 0xFFFF;
  for (unsigned k = 0; k < 0xFFFF; ++k) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", (start + k) % 0xFFFF + 1);
    const std::string path = base + prefix + hex + ".TMP";
    const HANDLE h = ::CreateFileW(wide::Widen(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      ::CloseHandle(h);
      return path;
    }
    const DWORD code = ::GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      throw FileError("cannot create a temporary file in " + folder + ": " +
                      wide::ErrorMessage(code));
    }
  }
  throw FileError("cannot create a temporary file in " + folder + ": every name " + prefix +
                  "1.TMP to " + prefix + "FFFF.TMP is taken");
}

}  // namespace trevalo::temp
