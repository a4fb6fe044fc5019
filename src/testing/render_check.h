// Checks that the editor's rendering of lines kept what the code means: the
// tokens of both, read without letter case and with each literal in its
// rendered spelling, are the same apart from the rewrites the rendering may
// make (Call Foo() to Call Foo, a colon after a block Else, => to >=, &17 to
// &O17, .5 to 0.5).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trevalo::testing {

// The tokens of `lines` in that comparable form, one string each.
std::vector<std::string> ComparableTokens(const std::vector<std::string>& lines);

// A description of the first difference, or nullopt when the rendering
// `after` of `before` means the same.
std::optional<std::string> RenderingChangedMeaning(const std::vector<std::string>& before,
                                                   const std::vector<std::string>& after);

}  // namespace trevalo::testing
