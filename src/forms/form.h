// Headless windows: a form holds named controls with captions, values, option
// groups per frame, list boxes with columns and selection, and events that run
// the form's own handlers. Hosts and tests drive them as a user would.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"

namespace trevalo::forms {

// A user action the form refuses, or a control that does not exist or is not
// of the kind the action needs. The message names the control.
class FormError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Kind {
  kLabel,
  kFrame,
  kMultiPage,
  kPage,
  kCheckBox,
  kOptionButton,
  kToggleButton,
  kTextBox,
  kComboBox,
  kListBox,
  kCommandButton,
};

// "Label", "Frame", "MultiPage", "Page", "CheckBox", "OptionButton",
// "ToggleButton", "TextBox", "ComboBox", "ListBox", "CommandButton".
const char* KindName(Kind kind);

class Form;

class Control {
 public:
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Kind kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  // The frame, page or multi-page that holds the control; nullptr for the
  // form itself.
  Control* Container() const { return container_; }
  Form& Parent() const { return *form_; }

  // A disabled control refuses every user action (FormError).
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  // Position and size in points, relative to the container.
  double Left() const { return left_; }
  double Top() const { return top_; }
  double Width() const { return width_; }
  double Height() const { return height_; }
  void SetLeft(double v) { left_ = v; }
  void SetTop(double v) { top_ = v; }
  void SetWidth(double v) { width_ = v; }
  void SetHeight(double v) { height_ = v; }
  void SetBounds(double left, double top, double width, double height);

 protected:
  Control(Form& form, Kind kind, std::string name, Control* container);
  // Throws FormError when the control is disabled.
  void RequireEnabled() const;

 private:
  Form* form_;
  Kind kind_;
  std::string name_;
  std::string caption_;
  Control* container_;
  bool enabled_ = true;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

class Label : public Control {
 public:
  static constexpr Kind kKind = Kind::kLabel;
  Label(Form& form, std::string name, Control* container)
      : Control(form, kKind, std::move(name), container) {}
};

class Frame : public Control {
 public:
  static constexpr Kind kKind = Kind::kFrame;
  Frame(Form& form, std::string name, Control* container)
      : Control(form, kKind, std::move(name), container) {}
};

// One tab of a MultiPage; its container is the MultiPage.
class Page : public Control {
 public:
  static constexpr Kind kKind = Kind::kPage;
  Page(Form& form, std::string name, Control* container)
      : Control(form, kKind, std::move(name), container) {}
};

class MultiPage : public Control {
 public:
  static constexpr Kind kKind = Kind::kMultiPage;
  MultiPage(Form& form, std::string name, Control* container)
      : Control(form, kKind, std::move(name), container) {}
  // The pages in tab order (the order they were added).
  std::vector<Page*> Pages() const;
  // 0-based index of the page in front.
  long Value() const { return value_; }
  void SetValue(long index);

 private:
  long value_ = 0;
};

class CheckBox : public Control {
 public:
  static constexpr Kind kKind = Kind::kCheckBox;
  CheckBox(Form& form, std::string name, Control* container)
      : Control(form, kKind, std::move(name), container) {}
  bool Value() const { return value_; }
  void SetValue(bool v) { value_ = v; }

 private:
  bool value_ = false;
};

// Option buttons with the same container form one group: selecting one
// clears the others.
class OptionButton : public Control {
 public:
  static constexpr Kind kKind = Kind::kOptionButton;
  OptionButton(Form& form, std::string name, Control* container)
      : Control(form, kKind, std::move(name), container) {}
  bool Value() const { return value_; }
  // Selecting clears the group and runs on_click; setting the value it
  // already has does nothing.
  void SetValue(bool v);
  // A user's click. It also reports a click on the button already selected,
  // so a handler can act on the choice the user sees.
  void Click();

  std::function<void()> on_click;

 private:
  bool value_ = false;
};

class ToggleButton : public Control {
 public:
  static constexpr Kind kKind = Kind::kToggleButton;
  ToggleButton(Form& form, std::string name, Control* container)
      : Control(form, kKind, std::move(name), container) {}
  bool Value() const { return value_; }
  // Runs on_click when the value changes.
  void SetValue(bool v);
  // A user's click: pressed becomes released and the other way round.
  void Click();

  std::function<void()> on_click;

 private:
  bool value_ = false;
};

class TextBox : public Control {
 public:
  static constexpr Kind kKind = Kind::kTextBox;
  TextBox(Form& form, std::string name, Control* container)
      : Control(form, kKind, std::move(name), container) {}
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

// A drop-down combo box: a text and a list of items. With match_required the
// user may only enter an item of the list; code may set any text.
class ComboBox : public Control {
 public:
  static constexpr Kind kKind = Kind::kComboBox;
  ComboBox(Form& form, std::string name, Control* container)
      : Control(form, kKind, std::move(name), container) {}
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  // What the user types; refused (FormError) when disabled, or when
  // match_required and the text is not an item.
  void TypeText(std::string text);

  void AddItem(std::string item) { items_.push_back(std::move(item)); }
  void Clear() { items_.clear(); }
  const std::vector<std::string>& Items() const { return items_; }

  bool MatchRequired() const { return match_required_; }
  void SetMatchRequired(bool v) { match_required_ = v; }

 private:
  std::string text_;
  std::vector<std::string> items_;
  bool match_required_ = false;
};

// A list of rows of text cells. Rows and columns are counted from 0, as the
// list's own properties count them; the bound column from 1.
class ListBox : public Control {
 public:
  static constexpr Kind kKind = Kind::kListBox;
  enum class Selection { kSingle, kExtended };

  ListBox(Form& form, std::string name, Control* container)
      : Control(form, kKind, std::move(name), container) {}

  int ColumnCount() const { return column_count_; }
  void SetColumnCount(int n);  // at least 1
  // Column widths as the list takes them, e.g. "160 pt;60 pt".
  const std::string& ColumnWidths() const { return column_widths_; }
  void SetColumnWidths(std::string widths) { column_widths_ = std::move(widths); }
  int BoundColumn() const { return bound_column_; }
  void SetBoundColumn(int column);  // at least 1
  Selection MultiSelect() const { return selection_; }
  void SetMultiSelect(Selection s);

  long ListCount() const { return static_cast<long>(rows_.size()); }
  // Adds a row at the end with `first` in column 0.
  void AddItem(std::string first);
  // Removes a row; a selected row takes its selection with it.
  void RemoveItem(long row);
  // Removes every row.
  void Clear();
  // A cell; a column past the row's cells reads as "". Throws FormError for a
  // row out of range.
  const std::string& List(long row, int column) const;
  void SetList(long row, int column, std::string text);
  // The first ColumnCount cells of a row.
  std::vector<std::string> RowCells(long row) const;

  bool Selected(long row) const;
  // Selects or clears one row; in single selection selecting a row clears the
  // other.
  void SetSelected(long row, bool selected);
  // Single selection: the selected row, -1 for none; setting it selects that
  // row. Extended selection: the row that had the last click; setting it
  // moves only that mark.
  long ListIndex() const { return list_index_; }
  void SetListIndex(long row);
  // The bound column of the selected row in single selection, else "".
  std::string Value() const;
  // A user's selection of exactly these rows (in single selection at most
  // one). Throws FormError for a row out of range.
  void Pick(const std::vector<long>& rows);

  // Runs whenever the set of selected rows changes.
  std::function<void()> on_change;

 private:
  struct Row {
    std::vector<std::string> cells;
    bool selected = false;
  };
  void CheckRow(long row) const;
  std::vector<bool> SelectedFlags() const;
  void NotifyIfChanged(const std::vector<bool>& before);

  std::vector<Row> rows_;
  int column_count_ = 1;
  std::string column_widths_;
  int bound_column_ = 1;
  Selection selection_ = Selection::kSingle;
  long list_index_ = -1;
};

class CommandButton : public Control {
 public:
  static constexpr Kind kKind = Kind::kCommandButton;
  CommandButton(Form& form, std::string name, Control* container)
      : Control(form, kKind, std::move(name), container) {}
  // A user's click: runs on_click.
  void Click();

  std::function<void()> on_click;
};

// A window with its controls in one ordered collection: the order in which
// they were added, controls inside pages and frames included, each knowing
// its container.
class Form : public ModalWindow {
 public:
  Form(std::string name, std::string caption);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }

  // Position and size of the window in points.
  double Left() const { return left_; }
  double Top() const { return top_; }
  double Width() const { return width_; }
  double Height() const { return height_; }
  void SetLeft(double v) { left_ = v; }
  void SetTop(double v) { top_ = v; }
  void SetWidth(double v) { width_ = v; }
  void SetHeight(double v) { height_ = v; }

  // Adds a control at the end of the collection. Names are unique; a page
  // goes into a MultiPage, anything else into the form, a frame or a page.
  template <class T>
  T& Add(std::string name, Control* container = nullptr, std::string caption = "") {
    auto control = std::make_unique<T>(*this, std::move(name), container);
    control->SetCaption(std::move(caption));
    T& ref = *control;
    Adopt(std::move(control));
    return ref;
  }

  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }
  // The control with exactly this name, or nullptr.
  Control* Find(std::string_view name) const;
  // The control with this name and kind; FormError when there is none or it
  // is of another kind.
  // Adds a control and places it (points, relative to its container).
  template <class T>
  T& Place(std::string name, Control* container, std::string caption, double left, double top,
           double width, double height) {
    T& c = Add<T>(std::move(name), container, std::move(caption));
    c.SetBounds(left, top, width, height);
    return c;
  }

  template <class T>
  T& Get(std::string_view name) const {
    Control& c = Require(name);
    if (c.kind() != T::kKind) throw WrongKind(c, KindName(T::kKind));
    return static_cast<T&>(c);
  }
  // The control with this name; FormError when there is none.
  Control& Require(std::string_view name) const;
  // The error for an action on a control of the wrong kind; `wanted` says
  // what the action needs.
  FormError WrongKind(const Control& c, const std::string& wanted) const;

  // Shows the form modally: the Ui in force drives it until it closes.
  void Show();
  // Unloads the form (what its own buttons do).
  void Close() { closed_ = true; }
  // Closing by the window frame: runs on_query_close, then closes.
  void CloseByFrame() override;
  bool Closed() const override { return closed_; }

  std::function<void()> on_query_close;

 private:
  void Adopt(std::unique_ptr<Control> control);

  std::string name_;
  std::string caption_;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  std::vector<std::unique_ptr<Control>> controls_;
  bool closed_ = false;
};

// The form a modal window is (every modal window the add-in shows is one).
inline Form& AsForm(ModalWindow& window) { return dynamic_cast<Form&>(window); }

}  // namespace trevalo::forms
