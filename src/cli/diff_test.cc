// The unified diff that `trevalo format --diff` prints.
#include "cli/diff.h"

#include <gtest/gtest.h>

#include <string>

namespace trevalo::cli {
namespace {

// Numbered(1, 3) gives "l1\nl2\nl3\n". `eol` replaces each line ending, so " x\n" gives "l1 x\n".
std::string Numbered(int from, int to, const char* eol = "\n") {
  std::string s;
  for (int i = from; i <= to; ++i) s += "l" + std::to_string(i) + eol;
  return s;
}

struct DiffCase {
  const char* label;
  std::string before, after, expected;
};

// Every case is diffed under the name "f". A failing case prints its label.
TEST(UnifiedDiffTest, Cases) {
  const DiffCase cases[] = {
      {"equal texts give nothing", "a\nb\n", "a\nb\n", ""},
      {"one changed line with its context", "a\nb\nc\n", "a\nB\nc\n",
       "--- f\n+++ f\n@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
      {"a line added at the top", "a\nb\n", "new\na\nb\n",
       "--- f\n+++ f\n@@ -1,2 +1,3 @@\n+new\n a\n b\n"},
      {"a line deleted at the end", "a\nb\nc\n", "a\nb\n",
       "--- f\n+++ f\n@@ -1,3 +1,2 @@\n a\n b\n-c\n"},
      {"carriage returns stay on the lines", "a\r\nb\r\n", "a\r\n  b\r\n",
       "--- f\n+++ f\n@@ -1,2 +1,2 @@\n a\r\n-b\r\n+  b\r\n"},
      {"a last line without a line ending is marked", "a\nb", "a\n  b",
       "--- f\n+++ f\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n"
       "+  b\n\\ No newline at end of file\n"},
      {"only three lines of context, far changes in two hunks", Numbered(1, 20),
       "L1\n" + Numbered(2, 19) + "L20\n",
       "--- f\n+++ f\n@@ -1,4 +1,4 @@\n-l1\n+L1\n l2\n l3\n l4\n"
       "@@ -17,4 +17,4 @@\n l17\n l18\n l19\n-l20\n+L20\n"},
      {"changes six lines apart share one hunk", Numbered(1, 9),
       "L1\n" + Numbered(2, 7) + "L8\nl9\n",
       "--- f\n+++ f\n@@ -1,9 +1,9 @@\n-l1\n+L1\n l2\n l3\n l4\n l5\n l6\n l7\n-l8\n+L8\n l9\n"},
      {"an empty text against lines", "", "a\n", "--- f\n+++ f\n@@ -0,0 +1,1 @@\n+a\n"},
  };
  for (const DiffCase& c : cases) {
    EXPECT_EQ(UnifiedDiff(c.before, c.after, "f"), c.expected) << c.label;
  }
}

// A rewrite of every line of a big file stays linear: the middle is reported
// as one replacement once the edit distance passes the bound.
TEST(UnifiedDiffTest, WholeRewriteOfALargeFile) {
  // All 5000 lines change, an edit distance of 10000, so the bound is passed and the fallback
  // reports one hunk.
  const std::string before = Numbered(1, 5000);
  const std::string after = Numbered(1, 5000, " x\n");
  const std::string d = UnifiedDiff(before, after, "f");
  // rfind(..., 0) == 0 tests for a prefix. It checks the 5000,5000 header, and that the first body
  // line is the deletion of l1, since all deletions come before the insertions.
  EXPECT_EQ(d.rfind("--- f\n+++ f\n@@ -1,5000 +1,5000 @@\n-l1\n", 0), 0u);
  EXPECT_NE(d.find("\n+l1 x\n"), std::string::npos);
  EXPECT_NE(d.find("\n+l5000 x\n"), std::string::npos);
}

}  // namespace
}  // namespace trevalo::cli
