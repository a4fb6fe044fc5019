// Number and date literals as the editor writes them back: one spelling for
// each value and type. A literal whose value the editor's spelling would
// change (more digits than the type holds, a two-digit year read through the
// machine's date window) is not rewritten.
#pragma once

#include <string>
#include <string_view>

namespace trevalo {

// Writes the editor's spelling of the number literal `in` (as the tokenizer
// cuts it: 1.5E+3, &hff&, 10%, &o17) to `out`. False, `out` unspecified, when
// the literal is not one the editor would read, or its spelling would not
// keep exactly the value and type.
bool RenderNumber(std::string_view in, std::string& out);

// Same for an octal literal written without its O (&17 for &O17): `in` is
// the digits and any type character after the ampersand.
bool RenderBareOctal(std::string_view in, std::string& out);

// Writes the editor's spelling of the date literal `in` (with its # marks):
// #M/D/YYYY h:mm:ss AM#, the time left out at midnight of a date, the date
// left out of a time alone. False for anything it cannot read with certainty,
// and for a year under 100.
bool RenderDate(std::string_view in, std::string& out);

}  // namespace trevalo
