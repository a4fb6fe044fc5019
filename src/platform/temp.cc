// The user's temporary folder and unique empty files in it. The shared /tmp
// is open to every user, so our own folder there is checked before use:
// another user's folder or a planted link would let them read or swap files.
#include "platform/temp.h"

// The Windows side is in temp_win.cc.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/env.h"
#include "platform/files.h"

namespace trevalo::temp {

using files::FileError;

std::string TempFolder() {
  if (const auto tmpdir = env::Get("TMPDIR"); tmpdir && !tmpdir->empty()) {
    std::string folder = *tmpdir;
    if (!folder.ends_with('/')) folder += '/';
    return folder;
  }
  return OwnFolderIn("/tmp");
}

std::string OwnFolderIn(const std::string& base) {
  const uid_t uid = ::geteuid();  // the owner of what we create
  const std::string folder =
      (base.ends_with('/') ? base : base + "/") + "trevalo-" + std::to_string(uid);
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

std::string CreateUniqueFile(const std::string& folder, const std::string& prefix) {
  const std::string base = folder.ends_with('/') ? folder : folder + "/";
  // Numbers 1 to FFFF, tried in turn from a random start, as many as there are.
  std::random_device seed;
  const unsigned start = seed() % 0xFFFF;
  for (unsigned k = 0; k < 0xFFFF; ++k) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", (start + k) % 0xFFFF + 1);
    const std::string path = base + prefix + hex + ".TMP";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) {
      throw FileError("cannot create a temporary file in " + folder + ": " + std::strerror(errno));
    }
  }
  throw FileError("cannot create a temporary file in " + folder + ": every name " + prefix +
                  "1.TMP to " + prefix + "FFFF.TMP is taken");
}

}  // namespace trevalo::temp

#endif  // !_WIN32
