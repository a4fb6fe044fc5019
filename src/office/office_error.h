// The one error type of the Office file layer: compound files, the VBA
// storage's compression and everything built on them throw it. The message
// says what is wrong and where: the file, the stream path, the sector or the
// offset.
#pragma once

#include <stdexcept>

namespace trevalo::office {

struct OfficeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace trevalo::office
