// The editor's rendering of a line it stores: keywords and the VBA library's
// names in their fixed spelling, one blank around operators and after
// commas, none inside parentheses, a blank before a trailing comment, tabs
// expanded, trailing blanks dropped, literals in one spelling, and a few
// rewrites that keep the meaning (Call Foo() to Call Foo, a block Else x to
// Else: x, => to >=). A logical line that cannot be read with certainty is
// left exactly as written. Rendering a rendered line changes nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trevalo {

// Whether lines that enter a code module are rendered (as the editor does)
// or stored exactly as given.
enum class RenderMode { kVbe, kNone };

// Reads "vbe" or "none"; false for anything else.
bool ParseRenderMode(std::string_view text, RenderMode& mode);

// Where a line starts: at the start of a logical line, or inside one that a
// line above began (in its code, or in a comment continued by " _").
enum class LineStart { kFresh, kInCode, kInComment };

// Where the line after `line` starts, given where `line` starts.
LineStart StartAfter(std::string_view line, LineStart start);

// Renders consecutive lines of a module in place. `start` says where the
// first begins; lines of a logical line begun above them, and those of a
// logical line that goes on past the last of them, are left as they are,
// since their statement cannot be read whole.
// `alone`, when given, gets for each line whether it is a whole statement
// on a line of its own, which rendering reads without the lines around it.
void RenderLines(std::string* const* lines, std::size_t count, LineStart start,
                 std::vector<bool>* alone = nullptr);

// True when `text` is `rendered` with only its indentation changed, and
// `rendered` is a line that renders to itself as a statement on a line of its
// own: then `text` renders to itself too. The editor keeps indentation, and
// every column it keeps elsewhere moves with it; not so for a line at the
// first column (its first word may be a label, which always goes there), nor
// for one holding a tab (its tab stops stay where they are).
bool ReindentKeepsRendering(std::string_view rendered, std::string_view text);

// The rendering of `lines` (a convenience for tests and tools).
std::vector<std::string> RenderedLines(std::vector<std::string> lines,
                                       LineStart start = LineStart::kFresh);

}  // namespace trevalo
