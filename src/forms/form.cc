// Headless forms and their controls.
#include "forms/form.h"

#include <algorithm>

#include "platform/ui.h"

namespace trevalo::forms {

// Names each Kind for messages and for the driver's show output; "?" covers a value outside the
// enum.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kLabel:
      return "Label";
    case Kind::kFrame:
      return "Frame";
    case Kind::kMultiPage:
      return "MultiPage";
    case Kind::kPage:
      return "Page";
    case Kind::kCheckBox:
      return "CheckBox";
    case Kind::kOptionButton:
      return "OptionButton";
    case Kind::kToggleButton:
      return "ToggleButton";
    case Kind::kTextBox:
      return "TextBox";
    case Kind::kComboBox:
      return "ComboBox";
    case Kind::kListBox:
      return "ListBox";
    case Kind::kCommandButton:
      return "CommandButton";
  }
  return "?";
}

// ---- Control

Control::Control(Form& form, Kind kind, std::string name, Control* container)
    : form_(&form), kind_(kind), name_(std::move(name)), container_(container) {}

void Control::SetBounds(double left, double top, double width, double height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void Control::RequireEnabled() const {
  if (!enabled_) throw FormError(name_ + " is disabled");
}

// ---- MultiPage

std::vector<Page*> MultiPage::Pages() const {
  // Pages are not stored. Each call scans the form's controls in adoption order for pages whose
  // container is this multi-page, so a page's index is its place in that order.
  std::vector<Page*> pages;
  for (const auto& c : Parent().Controls()) {
    if (c->kind() == Kind::kPage && c->Container() == this)
      pages.push_back(static_cast<Page*>(c.get()));
  }
  return pages;
}

void MultiPage::SetValue(long index) {
  const long count = static_cast<long>(Pages().size());
  // The index counts from 0 over the pages present now; a multi-page with no pages refuses every
  // index.
  if (index < 0 || index >= count) {
    throw FormError(Name() + " has no page " + std::to_string(index));
  }
  value_ = index;
}

// ---- OptionButton

void OptionButton::SetValue(bool v) {
  // The group is every option button with the same container as this one, so buttons placed
  // straight on the form form one group. Turning this one on clears the others by writing their
  // flags directly, so their callbacks do not run. Only this button's on_click runs, and only when
  // it turns on.
  if (v == value_) return;
  value_ = v;
  if (!v) return;
  for (const auto& c : Parent().Controls()) {
    if (c.get() != this && c->kind() == Kind::kOptionButton && c->Container() == Container()) {
      static_cast<OptionButton*>(c.get())->value_ = false;
    }
  }
  if (on_click) on_click();
}

void OptionButton::Click() {
  RequireEnabled();
  // Clicking a button that is already on changes nothing but still runs on_click.
  if (!value_) {
    SetValue(true);
  } else if (on_click) {
    on_click();
  }
}

// ---- ToggleButton

void ToggleButton::SetValue(bool v) {
  // Unlike an option button, a toggle runs on_click on a change in either direction.
  if (v == value_) return;
  value_ = v;
  if (on_click) on_click();
}

void ToggleButton::Click() {
  RequireEnabled();
  SetValue(!value_);
}

// ---- ComboBox

void ComboBox::TypeText(std::string text) {
  RequireEnabled();
  // With a match required, the text must equal an item exactly; the refusal lists every item, so
  // an empty list shows "()".
  if (match_required_ && std::find(items_.begin(), items_.end(), text) == items_.end()) {
    std::string list;
    for (const auto& item : items_) list += (list.empty() ? "" : ", ") + item;
    throw FormError(Name() + " accepts only an item of its list (" + list + "); \"" + text +
                    "\" is not one");
  }
  text_ = std::move(text);
}

// ---- ListBox

void ListBox::SetColumnCount(int n) {
  if (n < 1) throw std::invalid_argument(Name() + ": a list has at least one column");
  column_count_ = n;
}

void ListBox::SetBoundColumn(int column) {
  if (column < 1) throw std::invalid_argument(Name() + ": the bound column counts from 1");
  bound_column_ = column;
}

void ListBox::SetMultiSelect(Selection s) {
  // Switching the mode drops every selection and the list index without calling on_change.
  selection_ = s;
  for (auto& r : rows_) r.selected = false;
  list_index_ = -1;
}

void ListBox::CheckRow(long row) const {
  if (row < 0 || row >= ListCount()) {
    throw FormError(Name() + " has no row index " + std::to_string(row) + " (it has " +
                    std::to_string(ListCount()) + " rows)");
  }
}

void ListBox::AddItem(std::string first) {
  Row r;
  r.cells.push_back(std::move(first));
  rows_.push_back(std::move(r));
}

void ListBox::RemoveItem(long row) {
  CheckRow(row);
  const bool was_selected = rows_[row].selected;
  rows_.erase(rows_.begin() + row);
  // The list index follows its row: with index 5, removing row 2 moves it to 4, and removing row 5
  // clears it. on_change runs only if the removed row was selected.
  if (list_index_ == row) {
    list_index_ = -1;
  } else if (list_index_ > row) {
    --list_index_;
  }
  if (was_selected && on_change) on_change();
}

void ListBox::Clear() {
  const bool had_selection =
      std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.selected; });
  rows_.clear();
  list_index_ = -1;
  if (had_selection && on_change) on_change();
}

const std::string& ListBox::List(long row, int column) const {
  // Columns here count from 0. A cell never set reads as the shared empty string, so the returned
  // reference stays valid after the call.
  static const std::string kEmpty;
  CheckRow(row);
  if (column < 0) throw FormError(Name() + " has no column index " + std::to_string(column));
  const auto& cells = rows_[row].cells;
  return static_cast<std::size_t>(column) < cells.size() ? cells[column] : kEmpty;
}

void ListBox::SetList(long row, int column, std::string text) {
  CheckRow(row);
  if (column < 0) throw FormError(Name() + " has no column index " + std::to_string(column));
  auto& cells = rows_[row].cells;
  // Writing past the row's last cell grows the row, filling the gap with empty cells.
  if (static_cast<std::size_t>(column) >= cells.size()) cells.resize(column + 1);
  cells[column] = std::move(text);
}

std::vector<std::string> ListBox::RowCells(long row) const {
  std::vector<std::string> cells;
  for (int c = 0; c < column_count_; ++c) cells.push_back(List(row, c));
  return cells;
}

bool ListBox::Selected(long row) const {
  CheckRow(row);
  return rows_[row].selected;
}

std::vector<bool> ListBox::SelectedFlags() const {
  std::vector<bool> flags;
  for (const auto& r : rows_) flags.push_back(r.selected);
  return flags;
}

void ListBox::NotifyIfChanged(const std::vector<bool>& before) {
  if (before != SelectedFlags() && on_change) on_change();
}

void ListBox::SetSelected(long row, bool selected) {
  CheckRow(row);
  // In single mode the row goes through SetListIndex; clearing a row other than the current one
  // does nothing.
  if (selection_ == Selection::kSingle) {
    if (selected) {
      SetListIndex(row);
    } else if (row == list_index_) {
      SetListIndex(-1);
    }
    return;
  }
  const auto before = SelectedFlags();
  rows_[row].selected = selected;
  NotifyIfChanged(before);
}

void ListBox::SetListIndex(long row) {
  if (row != -1) CheckRow(row);
  // In extended mode only the current row moves and the selection is left as it is. In the other
  // modes the row becomes the only selected one, and -1 selects none.
  if (selection_ == Selection::kExtended) {
    list_index_ = row;
    return;
  }
  const auto before = SelectedFlags();
  for (auto& r : rows_) r.selected = false;
  if (row >= 0) rows_[row].selected = true;
  list_index_ = row;
  NotifyIfChanged(before);
}

std::string ListBox::Value() const {
  if (selection_ != Selection::kSingle || list_index_ < 0) return "";
  // Only a single-selection list has a value. The bound column counts from 1, so bound column 1
  // reads cell index 0.
  return List(list_index_, bound_column_ - 1);
}

void ListBox::Pick(const std::vector<long>& rows) {
  RequireEnabled();
  // Every row is checked before anything changes, so a bad row leaves the selection untouched.
  for (long r : rows) CheckRow(r);
  if (selection_ == Selection::kSingle) {
    if (rows.size() > 1) throw FormError(Name() + " selects one row at a time");
    SetListIndex(rows.empty() ? -1 : rows.front());
    return;
  }
  const auto before = SelectedFlags();
  for (auto& r : rows_) r.selected = false;
  for (long r : rows) rows_[r].selected = true;
  // The current row becomes the last row picked; an empty pick keeps the old one.
  if (!rows.empty()) list_index_ = rows.back();
  NotifyIfChanged(before);
}

// ---- CommandButton

void CommandButton::Click() {
  RequireEnabled();
  if (on_click) on_click();
}

// ---- Form

Form::Form(std::string name, std::string caption)
    : name_(std::move(name)), caption_(std::move(caption)) {}

Form::~Form() = default;

void Form::Adopt(std::unique_ptr<Control> control) {
  // A control is accepted only with a non-empty name the form does not have yet, and a container
  // on this same form. A page goes only into a multi-page; other controls go into the form itself,
  // a frame or a page. Each refusal throws invalid_argument before the form changes.
  const std::string& name = control->Name();
  if (name.empty()) throw std::invalid_argument(name_ + ": a control needs a name");
  if (Find(name)) throw std::invalid_argument(name_ + " already has a control " + name);
  const Control* box = control->Container();
  if (box && &box->Parent() != this) {
    throw std::invalid_argument(name + " is put in a container of another form");
  }
  const bool is_page = control->kind() == Kind::kPage;
  const bool fits = is_page ? box && box->kind() == Kind::kMultiPage
                            : !box || box->kind() == Kind::kFrame || box->kind() == Kind::kPage;
  if (!fits) {
    throw std::invalid_argument(name +
                                ": a page goes into a multi-page, other controls into the "
                                "form, a frame or a page");
  }
  controls_.push_back(std::move(control));
}

Control* Form::Find(std::string_view name) const {
  // Searches by exact name; Adopt keeps names unique, so the first match is the only one.
  for (const auto& c : controls_) {
    if (c->Name() == name) return c.get();
  }
  return nullptr;
}

Control& Form::Require(std::string_view name) const {
  Control* c = Find(name);
  if (!c) throw FormError(name_ + " has no control \"" + std::string(name) + "\"");
  return *c;
}

namespace {
std::string WithArticle(const std::string& noun) {
  // The article comes from the first letter only: "OptionButton" gets "an", "TextBox" gets "a".
  const bool vowel =
      !noun.empty() && std::string_view("AEIOU").find(noun[0]) != std::string_view::npos;
  return (vowel ? "an " : "a ") + noun;
}
}  // namespace

FormError Form::WrongKind(const Control& c, const std::string& wanted) const {
  return FormError(c.Name() + " is " + WithArticle(KindName(c.kind())) + ", not " +
                   WithArticle(wanted));
}

void Form::Show() {
  // The closed flag is reset before the modal run, so a form closed earlier can be shown again.
  closed_ = false;
  CurrentUi().RunModal(*this);
}

void Form::CloseByFrame() {
  // on_query_close runs before the form is marked closed; once it returns, the form is closed
  // whatever it did.
  if (on_query_close) on_query_close();
  closed_ = true;
}

}  // namespace trevalo::forms
