// The VBA project of a binary PowerPoint file (.ppt): a compound file kept
// zlib-compressed inside an ExOleObjStg record of the "PowerPoint Document"
// stream.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trevalo::office {

// The records of `stream` walked (containers entered) for compressed
// ExOleObjStg records; the first whose inflated bytes are a compound file
// holding a VBA project is returned. nullopt when there is none. Throws
// OfficeError naming `what` when a record runs past its container or the
// compressed data is damaged.
std::optional<std::string> FindPowerPointProject(std::string_view stream, const std::string& what);

// Inflates zlib data whose inflated size is stated beforehand. Data that ends
// without zlib's end marker is taken once it has given the whole size (Office
// writes such streams). Throws OfficeError naming `what`.
std::string InflateStated(std::string_view data, std::size_t size, const std::string& what);

}  // namespace trevalo::office
