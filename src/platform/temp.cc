// The user's temporary folder and unique empty files in it. The shared /tmp
// is open to every user, so our own folder there is checked before use:
// another user's folder or a planted link would let them read or swap files.
#include "platform/temp.h"

#include <cstdio>
#include <random>

#include "platform/files.h"

// The Windows side of the folder is in temp_win.cc.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/env.h"

namespace trevalo::temp {

using files::FileError;

std::string TempFolder() {
  if (const auto tmpdir = env::Get("TMPDIR"); tmpdir && !tmpdir->empty()) {
    return files::WithSlash(*tmpdir);
  }
  return OwnFolderIn("/tmp");
}

std::string OwnFolderIn(const std::string& base) {
  const uid_t uid = ::geteuid();  // the owner of what we create
  const std::string folder = files::WithSlash(base) + "trevalo-" + std::to_string(uid);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw FileError("cannot create the temporary folder " + folder + ": " +
                    std::strerror(errno));
  }
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) {
    throw FileError("cannot use the temporary folder " + folder + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) {
    throw FileError("cannot use the temporary folder " + folder +
                    ": it is not a folder (a link or a file stands there)");
  }
  if (st.st_uid != uid) {
    throw FileError("cannot use the temporary folder " + folder +
                    ": it belongs to another user (uid " + std::to_string(st.st_uid) + ")");
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    throw FileError("cannot use the temporary folder " + folder +
                    ": others may write in it; remove it or make it mode 0700");
  }
  return folder + "/";
}

}  // namespace trevalo::temp

#endif  // !_WIN32

// Both systems: the name is found here, the file made by the platform.
namespace trevalo::temp {

std::string CreateUniqueFile(const std::string& folder, const std::string& prefix) {
  const std::string base = files::WithSlash(folder);
  // Numbers 1 to FFFF, tried in turn from a random start, as many as there are.
  std::random_device seed;
  const unsigned start = seed() % 0xFFFF;
  std::string reason;
  for (unsigned k = 0; k < 0xFFFF; ++k) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", (start + k) % 0xFFFF + 1);
    const std::string path = base + prefix + hex + ".TMP";
    if (files::CreateNewFile(path, reason)) return path;
    if (!reason.empty()) {
      throw files::FileError("cannot create a temporary file in " + folder + ": " + reason);
    }
  }
  throw files::FileError("cannot create a temporary file in " + folder + ": every name " + prefix +
                         "1.TMP to " + prefix + "FFFF.TMP is taken");
}

}  // namespace trevalo::temp
