// An editor session of the command line: projects loaded from folders of
// module files, the add-in connected to them, messages printed, and the
// folders written back.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/addin.h"
#include "editor/vbe.h"
#include "forms/form.h"
#include "platform/ui.h"

namespace trevalo::cli {

class DocumentProject;

// The Ui of the command line: message boxes and help print one line each;
// the clipboard lives in memory; the open-file dialog and modal forms are
// answered by the command that runs.
class CliUi : public Ui {
 public:
  explicit CliUi(std::ostream& out) : out_(out) {}
  void MsgBox(const std::string& text) override;
  void Help(const std::string& file, const std::string& topic) override;
  void SetClipboard(const std::string& text) override { clipboard_ = text; }
  std::string Clipboard() const override { return clipboard_; }
  std::optional<std::vector<std::string>> GetOpenFilename(const std::string& filter,
                                                          const std::string& title,
                                                          bool multi_select) override;
  void RunModal(ModalWindow& window) override;

  std::function<std::optional<std::vector<std::string>>()> answer_open_dialog;
  std::function<void(forms::Form&)> drive_form;
  std::ostream& out() { return out_; }

 private:
  std::ostream& out_;
  std::string clipboard_;
};

class Session {
 public:
  // `settings` names the settings file for the whole run ("" = the installed
  // one). Message boxes go to `messages`; what loading has to say about a
  // folder's files (a name taken twice) goes to `notes`.
  Session(std::ostream& messages, const std::string& settings);
  Session(std::ostream& messages, const std::string& settings, std::ostream& notes);
  ~Session();

  // Loads a project folder: its module files in file-name order, each named
  // as VBComponents::Load names it (a note on `notes` for a name the file did
  // not give). Throws UsageError (bad folder, or a folder already loaded) or
  // EditorError (a file that is not a module). An Office document stands for
  // a folder: its modules are the project, and saving writes the document.
  VBProject& LoadProject(const std::string& dir);
  // Writes the project back into its folder: every component into the file
  // it was loaded from, a new one as NAME + its extension (NAME1 ... when
  // another component keeps that file), and the files of components that no
  // longer exist deleted. A component that cannot be written stops the save
  // before any file changes.
  void SaveProject(VBProject& project);
  // Same for every project.
  void SaveAll();
  // True when saving would change the project's folder.
  bool HasUnsavedChanges(const VBProject& project) const;

  void Connect();
  void Disconnect();
  bool connected() const { return addin_ != nullptr; }

  // Activates the component's pane with the cursor at (line, column).
  void Activate(VBComponent& component, long line = 1, long column = 1);
  // Clicks a menu item of the "Trevalo" pop-up by caption or sink name and
  // runs its handler (whose errors reach the caller). Throws UsageError when
  // there is no such item, or no menu (the add-in is not connected).
  void Click(const std::string& item);

  VBE& vbe() { return vbe_; }
  CliUi& ui() { return ui_; }
  // The folder a project was loaded from.
  const std::string& FolderOf(const VBProject& p) const;

 private:
  struct Loaded;
  // Where each component of the project is saved, in component order.
  std::vector<std::pair<VBComponent*, std::string>> Targets(const VBProject& project,
                                                            const Loaded& loaded) const;

  VBE vbe_;
  CliUi ui_;
  std::ostream& notes_;
  std::string settings_;
  std::unique_ptr<VBIDEAddIn> addin_;
  struct Loaded {
    std::string dir;
    std::vector<std::string> files;  // module files (and companions) read from it
    std::shared_ptr<DocumentProject> document;  // when loaded from an Office document
  };
  VBProject& LoadDocument(const std::string& path);  // in office_project.cc
  std::map<const VBProject*, Loaded> loaded_;
};

// Bad usage or input: a message for stderr and exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The extension a component is written with.
std::string ExtensionFor(int type);

// Sets up the settings file for a run: the override when given (made
// absolute), and qv_IniPath from the install folder.
void UseSettings(const std::string& settings);

// The rendering every Session's editor starts with (--render; the editor's
// own rendering unless the command line says otherwise).
void UseRendering(RenderMode mode);

}  // namespace trevalo::cli
