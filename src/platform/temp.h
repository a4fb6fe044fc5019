// The user's temporary folder and unique temporary files.
#pragma once

#include <string>

namespace trevalo::temp {

// $TMPDIR when set, else a folder of the user's own under the system's
// temporary directory (made with mode 0700 and checked to be the user's own).
// Always ends in "/". Throws files::FileError when no safe folder can be had.
std::string TempFolder();

// The user's own folder "trevalo-<uid>" in `base`, made with mode 0700 when
// missing and refused (FileError) when it is a link, not a folder, another
// user's, or writable by others. Ends in "/". TempFolder uses it on "/tmp".
std::string OwnFolderIn(const std::string& base);

// Creates a new empty file in `folder` named prefix + hex number + ".TMP" and
// returns its full path. Throws files::FileError on failure.
std::string CreateUniqueFile(const std::string& folder, const std::string& prefix);

}  // namespace trevalo::temp
