// `trevalo shell`: one connection of the add-in for a whole scripted session.
#include "cli/shell_command.h"

#include <iostream>

#include "cli/session.h"
#include "editor/editor_error.h"
#include "forms/driver.h"
#include "forms/form.h"
#include "platform/files.h"

namespace trevalo::cli {

// Only spaces separate arguments, so tabs stay inside them. In a quoted argument a doubled quote
// stands for one quote, so the line replace M 3 "x = ""a""" gives four arguments, the last being x
// = "a". A quote inside an unquoted word is kept as it is.
std::vector<std::string> SplitArguments(const std::string& line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::string arg;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            arg += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        arg += line[i++];
      }
      // A line that ends inside quotes is refused as a whole.
      if (!closed) throw UsageError("unterminated quote in: " + line);
    } else {
      while (i < line.size() && line[i] != ' ') {
        arg += line[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

namespace {

// These words are meaningful only while a form is shown, when DriveForm reads them. Anywhere else
// they are reported.
bool IsFormCommand(const std::string& cmd) {
  for (const char* c : {"set", "check", "choose", "press", "pick", "show", "rows", "close"}) {
    if (cmd == c) return true;
  }
  return false;
}

class Shell {
 public:
  Shell(Session& s, std::istream& in, std::ostream& out, std::ostream& err)
      : s_(s), in_(in), out_(out), err_(err) {
    // The dialog and form callbacks read further lines from the same script, so a script answers a
    // dialog or drives a form on the lines after the click that opens it.
    s_.ui().answer_open_dialog = [this] { return AnswerOpenDialog(); };
    s_.ui().drive_form = [this](forms::Form& f) { DriveForm(f); };
  }

  // Reads the next script line that is not blank or a comment.
  bool NextLine(std::vector<std::string>& args) {
    std::string line;
    while (std::getline(in_, line)) {
      // Lines ending in CR LF are accepted.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::size_t first = line.find_first_not_of(' ');
      // A line that is all spaces, or whose first non-space character is '#', is skipped.
      if (first == std::string::npos || line[first] == '#') continue;
      try {
        args = SplitArguments(line);
      } catch (const UsageError& e) {
        // A line with bad quoting is reported and skipped, and reading goes on.
        Error(e.what());
        continue;
      }
      return true;
    }
    return false;
  }

  void Run() {
    std::vector<std::string> args;
    // The loop ends on a top-level quit or at the end of input. It also ends when quit_ was set by
    // a quit answered inside a dialog or form, and the unsaved warning runs in every case.
    while (!quit_ && NextLine(args)) {
      if (args[0] == "quit") break;
      try {
        Command(args);
      } catch (const std::exception& e) {
        // A failing command is reported on the output and the script continues with its next line.
        Error(e.what());
      }
    }
    WarnUnsaved();
  }

 private:
  void Error(const std::string& what) { out_ << "[Error] " << what << "\n" << std::flush; }

  [[noreturn]] void Usage(const std::string& what) { throw UsageError(what); }

  static long Number(const std::string& s, const char* what) {
    try {
      std::size_t used = 0;
      // The whole string must parse. "12a" is refused, and values out of range for long throw and
      // are refused too.
      long v = std::stol(s, &used);
      if (used == s.size()) return v;
    } catch (const std::exception&) {
    }
    throw UsageError(std::string(what) + " must be a number: \"" + s + "\"");
  }

  void Need(const std::vector<std::string>& a, std::size_t min, std::size_t max,
            const char* usage) {
    if (a.size() < min || a.size() > max) Usage(std::string("usage: ") + usage);
  }

  // A component of the active project, else of any project.
  VBComponent& Component(const std::string& name) {
    // An error from the active-project lookup is ignored, and every project is then searched in
    // order.
    try {
      if (VBComponent* c = s_.vbe().ActiveVBProject().VBComponents().Find(name)) return *c;
    } catch (const EditorError&) {
    }
    for (const auto& p : s_.vbe().VBProjects()) {
      if (VBComponent* c = p->VBComponents().Find(name)) return *c;
    }
    Usage("no component \"" + name + "\"");
  }

  VBProject& Project(const std::string& name) {
    for (const auto& p : s_.vbe().VBProjects()) {
      if (p->Name() == name) return *p;
    }
    Usage("no project \"" + name + "\"");
  }

  void PrintMenu(const CommandBar& bar, int depth) {
    for (const auto& c : bar.Controls()) {
      // Each nesting level indents by two spaces, and pop-ups are listed recursively.
      out_ << std::string(depth * 2, ' ') << c->Caption() << "\n";
      if (c->Type() == kControlPopup) PrintMenu(c->CommandBar(), depth + 1);
    }
  }

  void Command(const std::vector<std::string>& a) {
    const std::string& cmd = a[0];
    if (cmd == "pane") {
      Need(a, 2, 4, "pane COMPONENT [LINE [COLUMN]]");
      long line = a.size() > 2 ? Number(a[2], "LINE") : 1;
      long column = a.size() > 3 ? Number(a[3], "COLUMN") : 1;
      s_.Activate(Component(a[1]), line, column);
    } else if (cmd == "select") {
      Need(a, 5, 5, "select L1 C1 L2 C2");
      s_.vbe().ActiveCodePane().SetSelection(Number(a[1], "L1"), Number(a[2], "C1"),
                                             Number(a[3], "L2"), Number(a[4], "C2"));
    } else if (cmd == "click") {
      Need(a, 2, 2, "click ITEM");
      s_.Click(a[1]);
    } else if (cmd == "lines") {
      Need(a, 2, 4, "lines COMPONENT [FROM [TO]]");
      CodeModule& m = Component(a[1]).CodeModule();
      long from = a.size() > 2 ? Number(a[2], "FROM") : 1;
      long to = a.size() > 3 ? Number(a[3], "TO") : m.CountOfLines();
      // "lines M" on a module without lines prints nothing instead of failing, because from 1 and
      // to 0 run the loop zero times. An explicit FROM on such a module is refused.
      const bool empty_module = a.size() == 2 && m.CountOfLines() == 0;
      if (!empty_module && (from < 1 || to > m.CountOfLines() || from > to)) {
        Usage("lines " + std::to_string(from) + " to " + std::to_string(to) + ": " + a[1] +
              " has lines 1 to " + std::to_string(m.CountOfLines()));
      }
      for (long i = from; i <= to; ++i) out_ << m.Line(i) << "\n";
    } else if (cmd == "replace") {
      Need(a, 4, 4, "replace COMPONENT LINE TEXT");
      Component(a[1]).CodeModule().ReplaceLine(Number(a[2], "LINE"), a[3]);
    } else if (cmd == "insert") {
      Need(a, 4, 4, "insert COMPONENT LINE TEXT");
      Component(a[1]).CodeModule().InsertLines(Number(a[2], "LINE"), a[3]);
    } else if (cmd == "delete") {
      Need(a, 3, 4, "delete COMPONENT LINE [COUNT]");
      Component(a[1]).CodeModule().DeleteLines(Number(a[2], "LINE"),
                                               a.size() > 3 ? Number(a[3], "COUNT") : 1);
    } else if (cmd == "components") {
      Need(a, 1, 1, "components");
      for (const auto& c : s_.vbe().ActiveVBProject().VBComponents()) {
        out_ << c->Name() << "\t" << c->Type() << "\n";
      }
    } else if (cmd == "windows") {
      Need(a, 1, 1, "windows");
      for (Window* w : s_.vbe().Windows()) {
        if (w->Type() == Window::Kind::kCodeWindow) out_ << w->Caption() << "\n";
      }
    } else if (cmd == "menu") {
      Need(a, 1, 1, "menu");
      PrintMenu(s_.vbe().CommandBars("Code Window"), 0);
    } else if (cmd == "disconnect") {
      Need(a, 1, 1, "disconnect");
      s_.Disconnect();
    } else if (cmd == "connect") {
      Need(a, 1, 1, "connect");
      s_.Connect();
    } else if (cmd == "lock" || cmd == "unlock") {
      Need(a, 2, 2, "lock|unlock PROJECT");
      // Protection 1 locks the project and 0 unlocks it.
      Project(a[1]).SetProtection(cmd == "lock" ? 1 : 0);
    } else if (cmd == "clipboard") {
      Need(a, 1, 1, "clipboard");
      out_ << s_.ui().Clipboard();
    } else if (cmd == "save") {
      Need(a, 1, 1, "save");
      s_.SaveAll();
    } else if (cmd == "files" || cmd == "cancel") {
      // These words reach this point only when no dialog is open, because AnswerOpenDialog reads
      // them while one is.
      Usage("no open-file dialog is shown");
    } else if (IsFormCommand(cmd)) {
      Usage("no form is shown");
    } else {
      Usage("unknown command \"" + cmd + "\"");
    }
    out_.flush();
  }

  std::optional<std::vector<std::string>> AnswerOpenDialog() {
    std::vector<std::string> args;
    while (NextLine(args)) {
      if (args[0] == "quit") {
        quit_ = true;  // the dialog is cancelled, then the session ends
        return std::nullopt;
      }
      // A cancel with extra arguments, or files without paths, falls through to the error, and the
      // dialog keeps waiting.
      if (args[0] == "cancel" && args.size() == 1) return std::nullopt;
      if (args[0] == "files" && args.size() > 1) {
        std::vector<std::string> paths;
        for (std::size_t i = 1; i < args.size(); ++i) paths.push_back(files::AbsolutePath(args[i]));
        return paths;
      }
      // Any other line, ordinary commands included, is reported and not run. Reaching the end of
      // input cancels the dialog.
      Error("the open-file dialog is shown: answer with files PATH... or cancel");
    }
    return std::nullopt;
  }

  void DriveForm(forms::Form& form) {
    std::vector<std::string> args;
    // Lines are read until the form closes or the input ends. If the input ends with the form
    // still open, RunModal closes it by its frame.
    while (!form.Closed() && NextLine(args)) {
      if (args[0] == "quit") {
        quit_ = true;  // the form is closed by its frame, then the session ends
        form.CloseByFrame();
        return;
      }
      try {
        // Each form command's output is printed. A failing command is reported and the form keeps
        // reading.
        out_ << forms::Drive(form, args) << std::flush;
      } catch (const std::exception& e) {
        Error(e.what());
      }
    }
  }

  void WarnUnsaved() {
    for (const auto& p : s_.vbe().VBProjects()) {
      if (s_.HasUnsavedChanges(*p)) {
        // Nothing is saved here. A project with unsaved changes is only named on the error stream.
        err_ << "trevalo: unsaved changes to project " << p->Name() << " (" << s_.FolderOf(*p)
             << ") were dropped\n";
      }
    }
  }

  Session& s_;
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  bool quit_ = false;
};

}  // namespace

int RunShell(const std::string& settings, const std::vector<std::string>& projects,
             std::istream& in, std::ostream& out, std::ostream& err) {
  // Message boxes and command output share `out`, and load notes and warnings go to `err`.
  Session session(out, settings, err);
  for (const std::string& dir : projects) session.LoadProject(dir);
  if (!session.vbe().VBProjects().empty()) {
    // The first project loaded becomes the active one, which Component searches first.
    session.vbe().SetActiveVBProject(session.vbe().VBProjects().front().get());
  }
  // The add-in connects only after every project is loaded.
  session.Connect();
  Shell shell(session, in, out, err);
  shell.Run();
  session.Disconnect();
  return 0;
}

}  // namespace trevalo::cli
