// A unified diff of two texts, line by line.
#pragma once

#include <string>
#include <string_view>

namespace trevalo::cli {

// The unified diff (3 lines of context) turning `before` into `after`, with
// "--- name" / "+++ name" headers; empty when the texts are equal. Lines are
// compared as bytes, their CR kept; a last line without a line ending is
// marked as diff marks it.
std::string UnifiedDiff(std::string_view before, std::string_view after, const std::string& name);

}  // namespace trevalo::cli
