// One user action on a form per line of text.
#include "forms/driver.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace trevalo::forms {

namespace {

// Throws a usage message when the argument count, action included, lies outside min..max. Too many
// arguments for a usage ending in TEXT adds the hint about quoting: "set Name John Smith" gives
// four arguments where three are allowed.
void RequireArgs(const std::vector<std::string>& args, std::size_t min, std::size_t max,
                 const char* usage) {
  if (args.size() < min || args.size() > max) {
    std::string msg = std::string("usage: ") + usage;
    if (args.size() > max && std::string_view(usage).ends_with("TEXT")) {
      msg += " (put a text with blanks in double quotes)";
    }
    throw FormError(msg);
  }
}

void RequireEnabled(const Control& c) {
  if (!c.Enabled()) throw FormError(c.Name() + " is disabled");
}

// A row number as the user counts it (from 1), turned into an index.
long RowIndex(const ListBox& list, const std::string& arg) {
  long n = 0;
  const char* first = arg.data();
  const char* last = arg.data() + arg.size();
  // from_chars accepts only a whole decimal with an optional minus. "3x" stops short of the end, a
  // leading '+' or blank fails, and a value too large for long reports an error; all of these give
  // the same message.
  const auto [end, ec] = std::from_chars(first, last, n);
  if (ec != std::errc() || end != last) {
    throw FormError(list.Name() + ": \"" + arg + "\" is not a row number");
  }
  if (n < 1 || n > list.ListCount()) {
    throw FormError(list.Name() + " has no row " + arg + " (it has " +
                    std::to_string(list.ListCount()) + " rows)");
  }
  // Row "1" becomes index 0; the range test above uses the user's count, so "0" and ListCount()+1
  // are refused.
  return n - 1;
}

std::string OnOff(bool v) { return v ? "on" : "off"; }

std::string ValueText(const Control& c) {
  switch (c.kind()) {
    case Kind::kCheckBox:
      return OnOff(static_cast<const CheckBox&>(c).Value());
    case Kind::kOptionButton:
      return OnOff(static_cast<const OptionButton&>(c).Value());
    case Kind::kToggleButton:
      return OnOff(static_cast<const ToggleButton&>(c).Value());
    case Kind::kTextBox:
      return static_cast<const TextBox&>(c).Text();
    case Kind::kComboBox:
      return static_cast<const ComboBox&>(c).Text();
    case Kind::kListBox: {
      const auto& list = static_cast<const ListBox&>(c);
      std::string rows;
      for (long r = 0; r < list.ListCount(); ++r) {
        if (!list.Selected(r)) continue;
        if (!rows.empty()) rows += ' ';
        rows += std::to_string(r + 1);
      }
      return rows;
    }
    case Kind::kMultiPage: {
      const auto pages = static_cast<const MultiPage&>(c).Pages();
      const long front = static_cast<const MultiPage&>(c).Value();
      // A front index not below the page count gives an empty value rather than an out-of-range
      // access.
      return front < static_cast<long>(pages.size()) ? pages[front]->Name() : "";
    }
    case Kind::kLabel:
    case Kind::kFrame:
    case Kind::kPage:
    case Kind::kCommandButton:
      return c.Caption();
  }
  // Reached only for a Kind value outside the listed enumerators.
  return "";
}

std::string ShowAll(const Form& form) {
  std::string out;
  for (const auto& c : form.Controls()) {
    out += c->Name() + '\t' + KindName(c->kind()) + '\t' + ValueText(*c) + '\n';
  }
  return out;
}

std::string Rows(const ListBox& list) {
  std::string out;
  for (long r = 0; r < list.ListCount(); ++r) {
    // RowCells yields ColumnCount cells per row, with blanks for cells never set, so every line
    // has the same number of tabs.
    const auto cells = list.RowCells(r);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i) out += '\t';
      out += cells[i];
    }
    out += '\n';
  }
  return out;
}

}  // namespace

// Each action checks its argument count before it looks up the control, so a usage error is
// reported before a missing or wrong-kind control.
std::string Drive(Form& form, const std::vector<std::string>& args) {
  if (args.empty()) throw FormError("empty form command");
  const std::string& action = args[0];
  // The closed check comes before every action, show and close included.
  if (form.Closed())
    throw FormError(form.Name() + " is closed: \"" + action + "\" cannot act on it");

  if (action == "show") {
    RequireArgs(args, 1, 1, "show");
    return ShowAll(form);
  }
  if (action == "close") {
    RequireArgs(args, 1, 1, "close");
    form.CloseByFrame();
    return "";
  }
  if (action == "set") {
    RequireArgs(args, 3, 3, "set CONTROL TEXT");
    Control& c = form.Require(args[1]);
    if (c.kind() == Kind::kTextBox) {
      RequireEnabled(c);
      static_cast<TextBox&>(c).SetText(args[2]);
    } else if (c.kind() == Kind::kComboBox) {
      // No enabled check here: TypeText checks the enabled state itself and refuses a text outside
      // the list when a match is required.
      static_cast<ComboBox&>(c).TypeText(args[2]);
    } else {
      throw form.WrongKind(c, "TextBox or ComboBox");
    }
    return "";
  }
  if (action == "check") {
    RequireArgs(args, 3, 3, "check CONTROL on|off");
    auto& box = form.Get<CheckBox>(args[1]);
    // The word is checked before the enabled state, so a bad on/off word is reported even for a
    // disabled box.
    if (args[2] != "on" && args[2] != "off") {
      throw FormError("check " + box.Name() + ": \"" + args[2] + "\" is neither on nor off");
    }
    RequireEnabled(box);
    box.SetValue(args[2] == "on");
    return "";
  }
  if (action == "choose") {
    RequireArgs(args, 2, 2, "choose CONTROL");
    Control& c = form.Require(args[1]);
    if (c.kind() == Kind::kOptionButton) {
      // These Click methods, like CommandButton's below, check the enabled state themselves.
      static_cast<OptionButton&>(c).Click();
    } else if (c.kind() == Kind::kToggleButton) {
      static_cast<ToggleButton&>(c).Click();
    } else {
      throw form.WrongKind(c, "OptionButton or ToggleButton");
    }
    return "";
  }
  if (action == "press") {
    RequireArgs(args, 2, 2, "press CONTROL");
    form.Get<CommandButton>(args[1]).Click();
    return "";
  }
  if (action == "pick") {
    RequireArgs(args, 2, SIZE_MAX, "pick LISTBOX ROW...");
    auto& list = form.Get<ListBox>(args[1]);
    std::vector<long> rows;
    for (std::size_t i = 2; i < args.size(); ++i) {
      const long r = RowIndex(list, args[i]);
      // A repeated row is kept once, so "pick L 2 2" selects one row and passes the
      // single-selection check below.
      if (std::find(rows.begin(), rows.end(), r) == rows.end()) rows.push_back(r);
    }
    if (list.MultiSelect() == ListBox::Selection::kSingle && rows.size() > 1) {
      throw FormError(list.Name() + " selects one row at a time");
    }
    list.Pick(rows);
    return "";
  }
  if (action == "rows") {
    RequireArgs(args, 2, 2, "rows LISTBOX");
    return Rows(form.Get<ListBox>(args[1]));
  }
  throw FormError("unknown form command \"" + action +
                  "\" (use set, check, choose, press, pick, show, rows or close)");
}

}  // namespace trevalo::forms
