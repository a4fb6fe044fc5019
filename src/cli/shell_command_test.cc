// How `trevalo shell` splits a script line into arguments.
#include "cli/shell_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/session.h"

namespace trevalo::cli {
namespace {

TEST(SplitArgumentsTest, BlanksSeparateAndQuotesHoldBlanks) {
  const struct {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"pane Budget 3", {"pane", "Budget", "3"}},
      {"  lines   Budget  ", {"lines", "Budget"}},
      {"replace M 2 \"    x = 1 ' note\"", {"replace", "M", "2", "    x = 1 ' note"}},
      {"replace M 2 \"MsgBox \"\"hi\"\"\"", {"replace", "M", "2", "MsgBox \"hi\""}},
      {"insert M 1 \"\"", {"insert", "M", "1", ""}},
      {"click 全て実行", {"click", "全て実行"}},
      // Only the space separates: a tab is part of its argument.
      {"replace M 2 \tx", {"replace", "M", "2", "\tx"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitArguments(c.line), c.args) << c.line;
}

TEST(SplitArgumentsTest, UnterminatedQuoteIsAnError) {
  EXPECT_THROW(SplitArguments("replace M 2 \"x = 1"), UsageError);
}

}  // namespace
}  // namespace trevalo::cli
