// The command line's editor session.
#include "cli/session.h"

#include <algorithm>
#include <iostream>
#include <ostream>
#include <set>

#include "addin/menu_table.h"
#include "cli/office_project.h"
#include "editor/editor_error.h"
#include "forms/form.h"
#include "platform/files.h"
#include "settings/settings_file.h"

namespace trevalo::cli {

namespace {

// The form data file written beside a form's module file.
std::string DataFileOf(const std::string& path) {
  // For example, "proj/Form1.frm" gives "proj/Form1.frx".
  return files::DirName(path) + "/" + files::Stem(path) + ".frx";
}

}  // namespace

void CliUi::MsgBox(const std::string& text) { out_ << "[MsgBox] " << text << "\n" << std::flush; }

void CliUi::Help(const std::string& file, const std::string& topic) {
  out_ << "[Help] " << file << " " << topic << "\n" << std::flush;
}

std::optional<std::vector<std::string>> CliUi::GetOpenFilename(const std::string&,
                                                               const std::string&, bool) {
  // With no answer installed, the dialog counts as cancelled.
  if (!answer_open_dialog) return std::nullopt;
  return answer_open_dialog();
}

void CliUi::RunModal(ModalWindow& window) {
  forms::Form& form = forms::AsForm(window);
  // A form that the driver leaves open, or that has no driver, is closed by its frame, so a
  // command never waits on a modal window.
  if (drive_form) drive_form(form);
  // A form that its driver left open is closed by its window frame.
  if (!form.Closed()) form.CloseByFrame();
}

// Types with no known extension are written as .bas.
std::string ExtensionFor(int type) { return ExtensionForType(type).value_or(".bas"); }

namespace {
// Each Session constructor reads this value, so UseRendering takes effect only for sessions
// created after it is called.
RenderMode g_rendering = RenderMode::kVbe;
}  // namespace

void UseRendering(RenderMode mode) { g_rendering = mode; }

void UseSettings(const std::string& settings) {
  SetSettingsFileOverride(settings.empty() ? "" : files::AbsolutePath(settings));
}

Session::Session(std::ostream& messages, const std::string& settings)
    : Session(messages, settings, std::cerr) {}

Session::Session(std::ostream& messages, const std::string& settings, std::ostream& notes)
    : ui_(messages), notes_(notes), settings_(settings) {
  vbe_.SetRendering(g_rendering);
  // The ui and the editor are published through SetUi and qv_VBE for code outside this class. The
  // destructor takes both back.
  SetUi(&ui_);
  qv_VBE = &vbe_;
  UseSettings(settings_);
  qv_IniPath = qv_InstallFolder() + "/trevalo.ini";
}

Session::~Session() {
  // Errors from disconnecting are swallowed because the destructor must not throw.
  if (addin_) {
    try {
      addin_->AddinInstance_OnDisconnection();
    } catch (const std::exception&) {
    }
  }
  SetUi(nullptr);
  // qv_VBE is cleared only while it still points at this session's editor, so another session's
  // editor is not cleared.
  if (qv_VBE == &vbe_) qv_VBE = nullptr;
  SetSettingsFileOverride("");
}

VBProject& Session::LoadProject(const std::string& dir) {
  // A document path is loaded as a document project, and saving it writes the document rather than
  // a folder.
  if (IsDocumentPath(dir)) return LoadDocument(dir);
  if (!files::IsDirectory(dir)) throw UsageError(dir + ": not a project folder");
  std::string abs = files::AbsolutePath(dir);
  while (abs.size() > 1 && abs.back() == '/') abs.pop_back();
  for (const auto& [p, l] : loaded_) {
    // Two projects saving into one folder would delete each other's files.
    if (l.dir == abs) throw UsageError(dir + ": this project folder is already loaded");
  }
  VBProject& project = vbe_.AddProject(files::BaseName(abs), abs);
  Loaded loaded{abs, {}, nullptr};
  for (const std::string& path : files::ListFiles(abs)) {
    std::string ext = files::Extension(path);
    // Only these three extensions become components. Every other file is skipped and is never
    // deleted on save.
    if (ext != ".bas" && ext != ".cls" && ext != ".frm") continue;
    std::string note;
    VBComponent& c = project.VBComponents().Load(path, &note);
    if (!note.empty()) notes_ << "trevalo: " << note << "\n" << std::flush;
    loaded.files.push_back(path);
    // A form's .frx file is recorded beside its module file so that a later save can delete it
    // together with the form.
    if (c.Type() == kMSForm && c.FormData()) loaded.files.push_back(DataFileOf(path));
  }
  loaded_[&project] = std::move(loaded);
  // The first component becomes active only when no pane is active yet, so loading a second
  // project keeps the first one's pane.
  if (!vbe_.HasActiveCodePane() && project.VBComponents().Count() > 0) {
    Activate(project.VBComponents().Item(1));
  }
  return project;
}

// at() throws for a project that was not loaded through this session.
const std::string& Session::FolderOf(const VBProject& p) const { return loaded_.at(&p).dir; }

std::vector<std::pair<VBComponent*, std::string>> Session::Targets(const VBProject& project,
                                                                   const Loaded& loaded) const {
  // The files kept by components read from the folder are theirs; a new
  // component takes NAME + extension, or the first NAME1, NAME11 ... that no
  // other component keeps, so that it never writes over another's file.
  std::set<std::string> taken;
  for (const auto& c : project.VBComponents()) {
    if (!c->SourceFile().empty()) taken.insert(c->SourceFile());
  }
  std::vector<std::pair<VBComponent*, std::string>> out;
  for (const auto& c : project.VBComponents()) {
    std::string path = c->SourceFile();
    if (path.empty()) {
      const std::string ext = ExtensionFor(c->Type());
      std::string stem = c->Name();
      while (taken.count(loaded.dir + "/" + stem + ext)) stem += "1";
      path = loaded.dir + "/" + stem + ext;
      taken.insert(path);
    }
    out.emplace_back(c.get(), std::move(path));
  }
  return out;
}

void Session::SaveProject(VBProject& project) {
  Loaded& loaded = loaded_.at(&project);
  // A document project is collected back into the document and written whole. Folder bookkeeping
  // does not apply to it.
  if (loaded.document) {
    loaded.document->Collect(project);
    loaded.document->Write();
    return;
  }
  // A component that cannot be written (a character its encoding cannot
  // hold) stops the save before any file is touched.
  for (const auto& c : project.VBComponents()) c->ExportText();
  std::set<std::string> written;
  for (const auto& [c, path] : Targets(project, loaded)) {
    // Recording the path makes the next Targets call reuse this file instead of choosing a new
    // name.
    c->Export(path);
    c->SetSourceFile(path);
    written.insert(path);
    if (c->Type() == kMSForm && c->FormData()) written.insert(DataFileOf(path));
  }
  // Files read or written before that this save did not write belong to removed components and are
  // deleted.
  for (const std::string& old : loaded.files) {
    if (!written.count(old)) files::RemoveFile(old);
  }
  // The list now holds what this save wrote, so the next save and HasUnsavedChanges compare
  // against it.
  loaded.files.assign(written.begin(), written.end());
}

bool Session::HasUnsavedChanges(const VBProject& project) const {
  const Loaded& loaded = loaded_.at(&project);
  if (loaded.document) {
    try {
      // A text that cannot be collected counts as an unsaved change, not as an error.
      loaded.document->Collect(project);
    } catch (const std::exception&) {
      return true;
    }
    return loaded.document->unsaved();
  }
  std::set<std::string> current;
  for (const auto& [c, path] : Targets(project, loaded)) {
    current.insert(path);
    std::optional<std::string> on_disk = files::TryReadBytes(path);
    try {
      // The comparison is byte for byte against the exported text. A missing file or a text that
      // cannot be exported means a save would change something.
      if (!on_disk || *on_disk != c->ExportText()) return true;
    } catch (const std::exception&) {
      return true;
    }
    if (c->Type() == kMSForm && c->FormData()) current.insert(DataFileOf(path));
  }
  for (const std::string& old : loaded.files) {
    // A file that is still listed but is no longer a target would be deleted by a save.
    if (!current.count(old)) return true;
  }
  return false;
}

void Session::SaveAll() {
  for (const auto& p : vbe_.VBProjects()) SaveProject(*p);
}

void Session::Connect() {
  // A second Connect replaces the add-in after disconnecting the old one. The settings file is
  // applied again once the new add-in has connected.
  if (addin_) Disconnect();
  addin_ = std::make_unique<VBIDEAddIn>();
  addin_->AddinInstance_OnConnection(&vbe_);
  UseSettings(settings_);
}

void Session::Disconnect() {
  if (!addin_) return;
  addin_->AddinInstance_OnDisconnection();
  addin_.reset();
}

void Session::Activate(VBComponent& component, long line, long column) {
  CodePane& pane = component.CodeModule().CodePane();
  vbe_.SetActiveCodePane(&pane);
  pane.SetSelection(line, column, line, column);
}

void Session::Click(const std::string& item) {
  std::string caption = item;
  bool sub = false;
  // The caller may give a sink name or a caption. A sink name is mapped to its caption over the
  // ten entries of each table, and any other text is used as a caption unchanged.
  for (int i = 0; i < 10; ++i) {
    if (item == kTopSinks[i]) caption = kTopItems[i].caption;
    if (item == kSubSinks[i]) caption = kSubItems[i].caption;
  }
  for (const auto& s : kSubItems) sub = sub || caption == s.caption;
  CommandBar* menu = nullptr;
  try {
    menu = &vbe_.CommandBars(kCodeWindowBar).Controls().Item(kMenuCaption).CommandBar();
  } catch (const EditorError&) {
    throw UsageError("the code window's menu holds no \"" + std::string(kMenuCaption) +
                     "\" item (the add-in is disconnected or could not build its menu)");
  }
  CommandBarControl* control = nullptr;
  try {
    // Sub-items sit in the pop-up under the first top item's caption, and top items sit directly
    // in the menu.
    CommandBar& bar = sub ? menu->Controls().Item(kTopItems[0].caption).CommandBar() : *menu;
    control = &bar.Controls().Item(caption);
  } catch (const EditorError&) {
    throw UsageError("no menu item \"" + item + "\" in the " + kMenuCaption + " menu");
  }
  // Errors raised by the item's handler are not caught here and reach the caller.
  control->Execute();
}

}  // namespace trevalo::cli
