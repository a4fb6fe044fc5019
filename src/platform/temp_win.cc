// The user's temporary folder and unique empty files in it, on Windows. The
// system gives every user a temporary folder of their own (GetTempPathW), so
// it is used as it is.
#include "platform/temp.h"

#include "platform/env.h"
#include "platform/files.h"
#include "platform/wide.h"

namespace trevalo::temp {

using files::FileError;

std::string TempFolder() {
  if (const auto tmpdir = env::Get("TMPDIR"); tmpdir && !tmpdir->empty()) {
    return files::WithSlash(*tmpdir);
  }
  wchar_t buf[MAX_PATH + 2];
  const DWORD n = ::GetTempPathW(MAX_PATH + 2, buf);
  if (n == 0 || n > MAX_PATH + 1) {
    throw FileError("cannot find the temporary folder: " + wide::ErrorMessage(::GetLastError()));
  }
  return files::WithSlash(files::FromNativePath(std::filesystem::path(std::wstring(buf, n))));
}

std::string OwnFolderIn(const std::string& base) {
  wchar_t user[256 + 1];
  DWORD size = 256 + 1;
  const std::string name = ::GetUserNameW(user, &size) ? wide::Narrow(user) : "user";
  const std::string folder = files::WithSlash(base) + "trevalo-" + name;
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

}  // namespace trevalo::temp
