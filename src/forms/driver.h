// Drives a shown form from text lines, one user action per line, as the
// `trevalo shell` session does while a form is open.
#pragma once

#include <string>
#include <vector>

#include "forms/form.h"

namespace trevalo::forms {

// Performs one line, already split into arguments; args[0] is the action:
//
//   set CONTROL TEXT        types TEXT into a text box or combo box
//   check CONTROL on|off    ticks or clears a check box
//   choose CONTROL          clicks an option button or a toggle button
//   press CONTROL           clicks a command button
//   pick LISTBOX ROW...     selects exactly these rows (counted from 1); no
//                           ROW clears the selection; a single-selection list
//                           takes at most one
//   show                    prints every control
//   rows LISTBOX            prints the list's rows
//   close                   closes the form by its window frame
//
// Returns what the line prints, every printed line ending in "\n"; only
// `show` and `rows` print anything.
//
// `show` prints one line per control, in the order of the form's control
// collection (controls inside pages and frames included):
//
//   NAME<TAB>KIND<TAB>VALUE
//
// KIND is the name given by KindName ("CheckBox", "ListBox", ...). VALUE is
//   CheckBox, OptionButton, ToggleButton   "on" or "off"
//   TextBox, ComboBox                      the text, as it stands
//   ListBox                                the selected rows, counted from 1,
//                                          ascending, joined by one blank
//                                          ("" when none is selected)
//   MultiPage                              the name of the page in front
//   Label, Frame, Page, CommandButton      the caption
//
// `rows LISTBOX` prints one line per row, top to bottom: the row's cells in
// columns 1 to ColumnCount, joined by TAB. An empty list prints nothing.
//
// Throws FormError, with a message that names the control or the argument,
// for an unknown action or control, a control of the wrong kind, a missing or
// extra argument, a disabled control, a text the control refuses, a row that
// is not a number or not in the list, and any action on a closed form.
std::string Drive(Form& form, const std::vector<std::string>& args);

}  // namespace trevalo::forms
