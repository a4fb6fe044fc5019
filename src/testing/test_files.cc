// Folders and links for tests.
#include "testing/test_files.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#include "platform/files.h"

#ifdef _WIN32
#include "platform/wide.h"
#endif

namespace trevalo::testing {

namespace fs = std::filesystem;

// Tries up to 100 random suffixes below one billion. create_directory returns false for a name
// that already exists, so a collision only costs one attempt; after 100 it throws.
std::string MakeTempDir(const std::string& prefix) {
  const fs::path base = fs::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path dir = base / files::NativePath(prefix + std::to_string(random() % 1000000000));
    std::error_code ec;
    if (fs::create_directory(dir, ec)) {
#ifndef _WIN32
      // Owner-only access on non-Windows systems; a failure here is ignored.
      fs::permissions(dir, fs::perms::owner_all, ec);
#endif
      return files::FromNativePath(dir);
    }
  }
  throw std::runtime_error("cannot create a temporary folder for " + prefix);
}

bool MakeSymlink(const std::string& target, const std::string& link) {
#ifdef _WIN32
  // Windows needs the directory flag for a folder target, so the target is inspected first. The
  // unprivileged flag lets developer mode create links.
  const bool folder = files::IsDirectory(target);
  const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  return ::CreateSymbolicLinkW(wide::Widen(link).c_str(), wide::Widen(target).c_str(), flags) !=
         0;
#else
  std::error_code ec;
  // Any error from create_symlink, including an existing `link`, gives false.
  fs::create_symlink(target, link, ec);
  return !ec;
#endif
}

}  // namespace trevalo::testing
