// `trevalo format`: the files named (folders expanded) become one job each;
// the jobs run on worker threads, each thread with an editor of its own, and
// their results are printed, checked or written in the order of the
// arguments, so that the run reads the same whatever the number of workers.
#include "cli/format_command.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "addin/commands.h"
#include "cli/diff.h"
#include "cli/format_inputs.h"
#include "cli/format_rounds.h"
#include "cli/office_project.h"
#include "cli/session.h"
#include "editor/vbe.h"
#include "formatter/locator.h"
#include "formatter/meaning_check.h"
#include "formatter/passes.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/threads.h"
#include "settings/settings_file.h"

namespace trevalo::cli {

namespace {

struct PassEntry {
  PassName name;
  FormattingPass pass;
};

const std::vector<PassEntry>& PassTable() {
  static const std::vector<PassEntry> table = {
      {{"break-first-line", "１行目の処理"}, qv_BreakFirstLine},
      {{"break-other-lines", "２行目以降の処理"}, qv_BreakOtherLines},
      {{"delete-comments", "コメントの削除"}, qv_DeleteComments},
      {{"move-comments", "コメントの移動"}, qv_MoveComments},
      {{"indent-comments", "コメントのインデント"}, qv_IndentCommentLines},
      {{"one-var-per-dim", "１行１変数"}, qv_OneVarPerDim},
      {{"align-as", "AS句を揃える"}, qv_AlignAs},
      {{"split-statements", "「：」の禁止"}, qv_SplitStatements},
      {{"delete-blank-lines", "空白行の削除"}, qv_DeleteBlankLines},
      {{"indent-keywords", ""}, qv_IndentKeywords},
      {{"template-comment", "定型コメント"}, qv_InsertTemplateComment},
  };
  return table;
}

// Set only by test programs of the meaning guard.
FormattingPass g_pass_for_testing = nullptr;

// One module file to format, and what came of it.
struct FormatJob {
  std::string name;      // the path as listed, "-" for standard input
  std::string where;     // its name in messages and in --check / --diff output
  std::string folder;    // where a form's companion file is looked for
  std::string settings;  // the settings file that applies; "" = the installed one
  std::string bytes;     // as read
  std::string output;    // the formatted file; its bytes as read when it failed
  std::string messages;  // lines for stderr, in the order they came
  bool failed = false;       // the meaning guard stopped it: it is left as it was
  bool input_error = false;  // it could not be taken at all: the run changes nothing
};

ModuleLines Snapshot(const CodeModule& m) {
  ModuleLines out;
  std::size_t chars = 0;
  for (const auto& l : m.StoredLines()) chars += l.text.size();
  out.Reserve(m.StoredLines().size(), chars);
  for (const auto& l : m.StoredLines()) out.Add(l.text);
  return out;
}

// The code-module line shown at file line `file_line`: the header takes no
// code line, and a hidden line inside the code (a procedure attribute) counts
// as the visible line above it. 0 when the line lies in the header or past the
// end.
long CodeLineOfFileLine(const VBComponent& c, long file_line) {
  long n = static_cast<long>(c.Header().size());
  if (file_line <= n) return 0;
  long code_line = 0;
  for (const StoredLine& l : c.CodeModule().StoredLines()) {
    ++code_line;
    n += 1 + static_cast<long>(l.hidden_after.size());
    if (file_line <= n) return code_line;
  }
  return 0;
}

// The block holding `line`, if any (asked of the index, without listing
// every procedure, so a walk down a large module stays linear).
std::optional<ProcedureBlock> BlockAt(const CodeModule& m, long line) {
  return m.ProcedureAt(line);
}

// What the command may change beyond layout, as the settings in force allow.
AllowedChanges AllowedFor(const std::vector<FormattingPass>& passes,
                          std::optional<std::vector<ProcedureKey>> clicked) {
  const SettingEntries settings =
      profile::ReadSection(SettingsFilePath(), "UserSection", kSettingsBufferSize).entries;
  AllowedChanges a;
  for (FormattingPass p : passes) {
    a |= p == qv_RunAll ? RunAllChanges(settings) : AllowedChangesOf(p, settings);
  }
  a.clicked = std::move(clicked);
  return a;
}

struct Formatted {
  std::string output;
  std::optional<std::string> meaning_changed;  // what the guard found
  bool still_changing = false;                 // the last round changed it still
};

// Loads one module file into `vbe`, clicks the command until the module stops
// changing, and compares the meaning before and after: a module whose meaning
// changed comes back as it was read.
Formatted Format(VBE& vbe, const std::string& where, const std::string& folder,
                 const std::string& bytes, const FormatOptions& o,
                 const std::vector<FormattingPass>& passes) {
  // The settings do not change while one file is formatted: every pass of
  // every click reads them, and the file is looked at once.
  profile::HeldReads settings_read_once;
  VBProject& project = vbe.AddProject("Project1", files::AbsolutePath(folder));
  VBComponent& c = project.VBComponents().LoadBytes(bytes, where, folder);
  CodeModule& m = c.CodeModule();
  vbe.SetActiveCodePane(&m.CodePane());
  Formatted result;

  long line = 0;  // the click line of --line; 0 = every procedure
  std::optional<std::vector<ProcedureKey>> clicked;  // nullopt = every procedure
  if (o.line_given) {
    line = CodeLineOfFileLine(c, o.line);
    if (line == 0) {
      result.output = bytes;
      return result;
    }
    clicked.emplace();
    if (const auto b = BlockAt(m, line)) clicked->push_back({b->name, b->kind});
  }
  const ModuleLines original = Snapshot(m);
  RoundOptions rounds;
  rounds.line = line;
  rounds.once = o.once;
  rounds.after_each_click = g_pass_for_testing;
  result.still_changing = FormatRounds(c, passes, rounds);

  // The export first: it takes the most room while it runs.
  result.output = c.ExportText();
  const ModuleLines now_lines = Snapshot(m);
  if (now_lines == original) return result;
  // The editor's copy is done with: its memory goes back before the guard
  // takes the module's tokens twice.
  project.VBComponents().Remove(c);
  result.meaning_changed =
      MeaningDifference(original, now_lines, AllowedFor(passes, std::move(clicked)));
  if (result.meaning_changed) result.output = bytes;
  return result;
}

std::string ReadStdin() {
  std::string s{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  if (std::cin.bad()) throw UsageError("cannot read standard input");
  return s;
}

// Rewrites the changed files. When one cannot be written, those already
// rewritten get their old bytes back, so that the run changes no file.
void RewriteInPlace(const std::vector<FormatJob>& jobs) {
  std::vector<const FormatJob*> done;
  for (const FormatJob& job : jobs) {
    if (job.output == job.bytes) continue;
    try {
      files::WriteAtomic(job.name, job.output);
      done.push_back(&job);
    } catch (const files::FileError& e) {
      std::string not_restored;
      for (const FormatJob* d : done) {
        try {
          files::WriteAtomic(d->name, d->bytes);
        } catch (const files::FileError&) {
          not_restored += " " + d->name;
        }
      }
      throw UsageError(std::string(e.what()) +
                       (not_restored.empty()
                            ? "; no file was changed"
                            : "; these files keep their formatted text:" + not_restored));
    }
  }
}

}  // namespace

const std::vector<PassName>& PassNames() {
  static const std::vector<PassName> names = [] {
    std::vector<PassName> n;
    for (const auto& e : PassTable()) n.push_back(e.name);
    return n;
  }();
  return names;
}

namespace {

// The passes named by --pass, in order, or the run-all command.
std::vector<FormattingPass> ResolvePasses(const FormatOptions& o) {
  std::vector<FormattingPass> passes;
  // "none" runs no pass: the file is loaded and written back.
  if (o.passes.size() == 1 && o.passes[0] == "none") return passes;
  for (const std::string& name : o.passes) {
    auto it = std::find_if(PassTable().begin(), PassTable().end(),
                           [&](const PassEntry& e) { return name == e.name.name; });
    if (it == PassTable().end()) {
      std::string known;
      for (const auto& n : PassNames()) known += (known.empty() ? "" : ", ") + std::string(n.name);
      throw UsageError("unknown pass \"" + name + "\" (passes: " + known +
                       "; none alone runs no pass)");
    }
    passes.push_back(it->pass);
  }
  if (passes.empty()) passes.push_back(qv_RunAll);
  return passes;
}

}  // namespace

namespace {

// Formats one job on the calling thread, in an editor of its own that uses
// the job's settings file; what the job prints is kept for later.
void RunJob(FormatJob& job, const FormatOptions& o, const std::vector<FormattingPass>& passes) {
  std::ostringstream messages;
  try {
    Session session(messages, job.settings);
    Formatted f = Format(session.vbe(), job.where, job.folder, job.bytes, o, passes);
    job.output = std::move(f.output);
    if (f.meaning_changed) {
      job.failed = true;
      messages << "trevalo: " << job.where
               << ": left as it was: formatting would change what the code means ("
               << *f.meaning_changed << ")\n";
    } else if (f.still_changing) {
      messages << "trevalo: " << job.where << ": still changing after " << kMaxFormatRounds
               << " rounds; the last round's result is used\n";
    }
  } catch (const std::exception& e) {
    const std::string what = e.what();
    job.input_error = true;
    // Messages of the module file layer already name the file.
    messages << "trevalo: " << (what.starts_with(job.where) ? what : job.where + ": " + what)
             << "\n";
  }
  job.messages = messages.str();
}

// Runs the jobs on `workers` threads (on this one when 1). Each job is
// independent of the others; the order they finish in does not matter, as
// nothing is printed until all are done.
void RunJobs(std::vector<FormatJob>& jobs, const FormatOptions& o,
             const std::vector<FormattingPass>& passes, unsigned workers) {
  std::atomic<std::size_t> next{0};
  threads::RunOnThreads(workers, [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) RunJob(jobs[i], o, passes);
  });
}

// Refuses the run unless every settings file that applies can be read:
// every pass would show the message and do nothing.
void CheckSettingsFiles(const std::vector<FormatJob>& jobs) {
  std::vector<std::string> checked;
  for (const FormatJob& job : jobs) {
    if (std::find(checked.begin(), checked.end(), job.settings) != checked.end()) continue;
    checked.push_back(job.settings);
    Session session(std::cerr, job.settings);
    if (!qv_ReadUserSection()) {
      throw UsageError("cannot read the settings file " + SettingsFilePath() +
                       " (missing, or without a [UserSection] with entries)");
    }
  }
}

unsigned Workers(const FormatOptions& o, std::size_t jobs) {
  unsigned n = o.jobs > 0 ? static_cast<unsigned>(o.jobs) : std::thread::hardware_concurrency();
  n = std::max(n, 1u);
  return static_cast<unsigned>(std::min<std::size_t>(n, jobs));
}

std::string Files(std::size_t n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

// The closing line of -i and --check over several files.
std::string Summary(const FormatOptions& o, std::size_t changed, std::size_t unchanged,
                    std::size_t failed) {
  const char* would = o.check ? " would be" : "";
  return "trevalo: " + Files(changed) + would + " reformatted, " + Files(unchanged) + would +
         " left unchanged, " + Files(failed) + " failed\n";
}

int ShowSettings(const FormatOptions& o) {
  std::string path = o.settings.empty() ? "" : files::AbsolutePath(o.settings);
  if (path.empty()) path = SettingsSearch().ForPath(o.show_settings);
  if (path.empty()) {
    Session session(std::cerr, "");
    path = SettingsFilePath();
  }
  std::cout << path << "\n";
  return 0;
}

}  // namespace

std::string FormatFileBytes(VBE& vbe, const std::string& path, const std::string& bytes,
                            const FormatOptions& o) {
  const std::string folder = path == "-" ? "." : files::DirName(path);
  Formatted f = Format(vbe, path, folder, bytes, o, ResolvePasses(o));
  if (f.meaning_changed) throw UsageError(path + ": " + *f.meaning_changed);
  return f.output;
}

void SetPassAfterEachClickForTesting(FormattingPass pass) { g_pass_for_testing = pass; }

int RunFormat(const FormatOptions& o) {
  if (NamesDocuments(o.files)) return RunFormatDocuments(o);
  const std::vector<FormattingPass> passes = ResolvePasses(o);
  if (o.line_given && o.line < 1) {
    throw UsageError("--line " + std::to_string(o.line) + ": a line number counts from 1");
  }
  if (int(o.in_place) + int(o.check) + int(o.diff) > 1) {
    throw UsageError("-i, --check and --diff cannot be combined");
  }
  if (!o.show_settings.empty()) return ShowSettings(o);

  // The file list: folders expanded, exclusions applied, in argument order.
  const std::vector<std::string> names =
      ExpandArguments(o.files.empty() ? std::vector<std::string>{"-"} : o.files, o.excludes);
  if (names.empty()) {
    std::cerr << "trevalo: no module files to format\n";
    return 0;
  }
  SettingsSearch search;
  std::vector<FormatJob> jobs;
  jobs.reserve(names.size());
  for (const std::string& name : names) {
    FormatJob job;
    job.name = name;
    if (name == "-") {
      if (o.in_place) throw UsageError("-i cannot rewrite standard input");
      job.where = o.stdin_filename.empty() ? "<stdin>" : o.stdin_filename;
      job.folder = o.stdin_filename.empty() ? "." : files::DirName(o.stdin_filename);
      job.bytes = ReadStdin();
    } else {
      if (files::IsDirectory(name)) throw UsageError(name + ": a folder, not a module file");
      job.where = name;
      job.folder = files::DirName(name);
      try {
        job.bytes = files::ReadBytes(name);
      } catch (const files::FileError& e) {
        throw UsageError(e.what());
      }
    }
    job.settings = o.settings.empty() ? search.ForFolder(job.folder) : o.settings;
    jobs.push_back(std::move(job));
  }
  CheckSettingsFiles(jobs);

  RunJobs(jobs, o, passes, Workers(o, jobs.size()));

  // A file that could not be taken stops the run before anything is printed
  // or written.
  if (std::any_of(jobs.begin(), jobs.end(), [](const FormatJob& j) { return j.input_error; })) {
    for (const FormatJob& job : jobs) std::cerr << job.messages;
    return 2;
  }

  int status = 0;
  std::size_t changed = 0, unchanged = 0, failed = 0;
  for (const FormatJob& job : jobs) {
    std::cerr << job.messages;
    const bool differs = job.output != job.bytes;
    if (job.failed) {
      ++failed;
    } else {
      ++(differs ? changed : unchanged);
    }
    if (o.check) {
      if (differs) {
        std::cout << job.where << "\n";
        status = 1;
      }
    } else if (o.diff) {
      std::cout << UnifiedDiff(job.bytes, job.output, job.where);
    } else if (!o.in_place) {
      std::cout << job.output;
    }
  }
  std::cout.flush();
  if (o.in_place) RewriteInPlace(jobs);
  if ((o.in_place || o.check) && jobs.size() > 1 && !o.quiet) {
    std::cerr << Summary(o, changed, unchanged, failed);
  }
  return failed > 0 ? 2 : status;
}

}  // namespace trevalo::cli
