/*
 * Checks Excluded case by case: each row pairs a relative path and its globs with the expected
 * answer, so a glob must match either the whole path or one of its names.
 */
#include "cli/format_inputs.h"

#include <gtest/gtest.h>

namespace trevalo::cli {
namespace {

TEST(FormatInputsTest, ExclusionMatchesThePathOrAnyOfItsNames) {
  const struct {
    const char* path;
    std::vector<std::string> globs;
    bool excluded;
  } cases[] = {
      {"vendor/lib/a.bas", {"vendor"}, true},
      {"src/vendor/a.bas", {"vendor"}, true},
      {"src/vendors/a.bas", {"vendor"}, false},
      {"src/old_a.bas", {"old_*"}, true},
      {"src/a.bas", {"src/*"}, true},
      {"src/deep/a.bas", {"src/*"}, true},  // '*' crosses '/'
      {"lib/src/a.bas", {"src/*"}, false},
      {"src/a.bas", {"*.cls", "a.bas"}, true},
      {"src/a.bas", {}, false},
      {"./a.bas", {"."}, false},  // "." names no folder of its own
  };
  for (const auto& c : cases) {
    // Streaming the path names the failing row.
    EXPECT_EQ(Excluded(c.path, c.globs), c.excluded) << c.path;
  }
}

}  // namespace
}  // namespace trevalo::cli
