// Everything the add-in shows to or asks of the user goes through one
// interface that the host implements: the command line prints messages,
// tests record them. The platform knows a modal window only as something
// that can be closed; the forms layer implements it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevalo {

// A window shown modally (the forms layer's forms).
class ModalWindow {
 public:
  virtual ~ModalWindow() = default;
  virtual bool Closed() const = 0;
  // Closes the window as its frame's close box does.
  virtual void CloseByFrame() = 0;
};

class Ui {
 public:
  virtual ~Ui() = default;

  // A message box with an OK button and no title of its own.
  virtual void MsgBox(const std::string& text) = 0;

  // Opens `file` at `topic` in the help viewer; the result is not examined.
  virtual void Help(const std::string& file, const std::string& topic) = 0;

  virtual void SetClipboard(const std::string& text) = 0;
  virtual std::string Clipboard() const = 0;

  // The open-file dialog. Returns the chosen full paths (1 or more), or
  // nullopt when the user cancelled.
  virtual std::optional<std::vector<std::string>> GetOpenFilename(
      const std::string& filter, const std::string& title, bool multi_select) = 0;

  // Runs a modal window: drives it until it closes.
  virtual void RunModal(ModalWindow& window) = 0;
};

// The Ui in force. Defaults to a recording Ui until the host sets one.
Ui& CurrentUi();
void SetUi(Ui* ui);  // nullptr restores the default

// A Ui that records everything; tests and non-interactive hosts use it.
class RecordingUi : public Ui {
 public:
  void MsgBox(const std::string& text) override { messages.push_back(text); }
  void Help(const std::string& file, const std::string& topic) override {
    help_calls.push_back(file + " " + topic);
  }
  void SetClipboard(const std::string& text) override { clipboard = text; }
  std::string Clipboard() const override { return clipboard; }
  std::optional<std::vector<std::string>> GetOpenFilename(const std::string& filter,
                                                          const std::string& title,
                                                          bool multi_select) override {
    dialog_calls.push_back(filter + "|" + title);
    return next_files;
  }
  void RunModal(ModalWindow& window) override;

  std::vector<std::string> messages;
  std::vector<std::string> help_calls;
  std::vector<std::string> dialog_calls;
  std::string clipboard;
  std::optional<std::vector<std::string>> next_files;
  // Called with the window when it is shown; drives it as a user would. When
  // unset the window is closed at once by its frame.
  std::function<void(ModalWindow&)> on_modal;
};

}  // namespace trevalo
