// `trevalo format`: loads each file into the editor, clicks the formatting
// command on every procedure (or on the one holding --line) until the module
// stops changing, and writes the result.
#include "cli/format_command.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <optional>

#include "addin/commands.h"
#include "cli/diff.h"
#include "cli/format_rounds.h"
#include "cli/session.h"
#include "editor/vbe.h"
#include "formatter/locator.h"
#include "formatter/passes.h"
#include "platform/files.h"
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

struct Input {
  std::string name;   // as given, "-" for stdin
  std::string where;  // for messages and --check / --diff
  std::string bytes;
  std::string output;
};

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

void Format(VBE& vbe, Input& in, const FormatOptions& o,
            const std::vector<FormattingPass>& passes) {
  const std::string folder = in.name == "-" ? "." : files::DirName(in.name);
  VBProject& project = vbe.AddProject("Project1", files::AbsolutePath(folder));
  VBComponent& c = project.VBComponents().LoadBytes(in.bytes, in.where, folder);
  CodeModule& m = c.CodeModule();
  vbe.SetActiveCodePane(&m.CodePane());

  long line = 0;  // the click line of --line; 0 = every procedure
  if (o.line_given) {
    line = CodeLineOfFileLine(c, o.line);
    if (line == 0) {
      in.output = in.bytes;
      return;
    }
  }
  RoundOptions rounds;
  rounds.line = line;
  rounds.once = o.once;
  FormatRounds(c, passes, rounds);
  in.output = c.ExportText();
}

std::string ReadStdin() {
  std::string s{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  if (std::cin.bad()) throw UsageError("cannot read standard input");
  return s;
}

// Rewrites the changed files. When one cannot be written, those already
// rewritten get their old bytes back, so that the run changes no file.
void RewriteInPlace(const std::vector<Input>& inputs) {
  std::vector<const Input*> done;
  for (const Input& in : inputs) {
    if (in.output == in.bytes) continue;
    try {
      files::WriteAtomic(in.name, in.output);
      done.push_back(&in);
    } catch (const files::FileError& e) {
      std::string not_restored;
      for (const Input* d : done) {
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
  for (const std::string& name : o.passes) {
    auto it = std::find_if(PassTable().begin(), PassTable().end(),
                           [&](const PassEntry& e) { return name == e.name.name; });
    if (it == PassTable().end()) {
      std::string known;
      for (const auto& n : PassNames()) known += (known.empty() ? "" : ", ") + std::string(n.name);
      throw UsageError("unknown pass \"" + name + "\" (passes: " + known + ")");
    }
    passes.push_back(it->pass);
  }
  if (passes.empty()) passes.push_back(qv_RunAll);
  return passes;
}

}  // namespace

std::string FormatFileBytes(VBE& vbe, const std::string& path, const std::string& bytes,
                            const FormatOptions& o) {
  Input in;
  in.name = path;
  in.where = path;
  in.bytes = bytes;
  Format(vbe, in, o, ResolvePasses(o));
  return in.output;
}

int RunFormat(const FormatOptions& o) {
  const std::vector<FormattingPass> passes = ResolvePasses(o);
  if (o.line_given && o.line < 1) {
    throw UsageError("--line " + std::to_string(o.line) + ": a line number counts from 1");
  }
  if (int(o.in_place) + int(o.check) + int(o.diff) > 1) {
    throw UsageError("-i, --check and --diff cannot be combined");
  }

  std::vector<Input> inputs;
  const std::vector<std::string> names = o.files.empty() ? std::vector<std::string>{"-"} : o.files;
  for (const std::string& name : names) {
    Input in;
    in.name = name;
    in.where = name == "-" ? "<stdin>" : name;
    if (name == "-") {
      if (o.in_place) throw UsageError("-i cannot rewrite standard input");
      in.bytes = ReadStdin();
    } else {
      if (files::IsDirectory(name)) throw UsageError(name + ": a folder, not a module file");
      try {
        in.bytes = files::ReadBytes(name);
      } catch (const files::FileError& e) {
        throw UsageError(e.what());
      }
    }
    inputs.push_back(std::move(in));
  }

  Session session(std::cerr, o.settings);
  // Nothing is formatted with settings that cannot be read: every pass would
  // show the message and do nothing.
  if (!qv_ReadUserSection()) {
    throw UsageError("cannot read the settings file " + SettingsFilePath() +
                     " (missing, or without a [UserSection] with entries)");
  }

  for (Input& in : inputs) {
    try {
      Format(session.vbe(), in, o, passes);
    } catch (const UsageError&) {
      throw;
    } catch (const std::exception& e) {
      const std::string what = e.what();
      // Messages of the module file layer already name the file.
      throw UsageError(what.starts_with(in.where) ? what : in.where + ": " + what);
    }
  }

  int status = 0;
  if (o.check) {
    for (const Input& in : inputs) {
      if (in.output != in.bytes) {
        std::cout << in.where << "\n";
        status = 1;
      }
    }
  } else if (o.diff) {
    for (const Input& in : inputs) std::cout << UnifiedDiff(in.bytes, in.output, in.where);
  } else if (o.in_place) {
    RewriteInPlace(inputs);
  } else {
    for (const Input& in : inputs) std::cout << in.output;
  }
  std::cout.flush();
  return status;
}

}  // namespace trevalo::cli
