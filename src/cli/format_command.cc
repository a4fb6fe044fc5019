// `trevalo format`: loads each file into an editor of its own, runs the
// formatting command on every procedure (or the one holding --line) until
// the module stops changing, and writes the result.
#include "cli/format_command.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

#include "addin/commands.h"
#include "cli/diff.h"
#include "cli/session.h"
#include "editor/editor_error.h"
#include "editor/vbe.h"
#include "formatter/passes.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "settings/settings_file.h"

namespace trevalo::cli {

namespace {

const std::vector<std::pair<std::string, FormattingPass>>& PassTable() {
  static const std::vector<std::pair<std::string, FormattingPass>> table = {
      {"break-first-line", qv_BreakFirstLine},
      {"break-other-lines", qv_BreakOtherLines},
      {"delete-comments", qv_DeleteComments},
      {"move-comments", qv_MoveComments},
      {"indent-comments", qv_IndentCommentLines},
      {"one-var-per-dim", qv_OneVarPerDim},
      {"align-as", qv_AlignAs},
      {"split-statements", qv_SplitStatements},
      {"delete-blank-lines", qv_DeleteBlankLines},
      {"indent-keywords", qv_IndentKeywords},
      {"template-comment", qv_InsertTemplateComment},
  };
  return table;
}

struct Input {
  std::string name;  // as given, "-" for stdin
  std::string where; // for messages
  std::string bytes;
  std::string output;
};

std::string ReadStdin() {
  return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

std::vector<std::string> Snapshot(const CodeModule& m) {
  std::vector<std::string> out;
  out.reserve(m.CountOfLines());
  for (const auto& l : m.StoredLines()) out.push_back(l.text);
  return out;
}

// The code-module line shown at file line `file_line`: the header and the
// hidden lines take no code line; a hidden line inside the code counts as the
// visible line above it. 0 when the line lies in the header or past the end.
long CodeLineOfFileLine(const VBComponent& c, long file_line) {
  long n = static_cast<long>(c.Header().size());
  if (file_line <= n) return 0;
  long code_line = 0;
  for (const StoredLine& l : c.CodeModule().StoredLines()) {
    ++code_line;
    ++n;
    if (file_line <= n) return code_line;
    n += static_cast<long>(l.hidden_after.size());
    if (file_line <= n) return code_line;
  }
  return 0;
}

// One click of the command on the module: every procedure top to bottom, or
// the procedure at `line`.
void RunOnce(VBComponent& c, const std::vector<FormattingPass>& passes, long line) {
  CodeModule& m = c.CodeModule();
  auto run_at = [&](long at) {
    m.CodePane().SetSelection(at, 1, at, 1);
    for (FormattingPass p : passes) p(c.Name(), at);
  };
  if (line > 0) {
    run_at(line);
    return;
  }
  long at = m.Procedures().empty() ? 0 : m.Procedures().front().start;
  while (at >= 1 && at <= m.CountOfLines()) {
    run_at(at);
    const std::optional<ProcedureBlock> b = m.ProcedureAt(at);
    if (!b) break;
    at = b->last + 1;
  }
}

void FormatOne(VBE& vbe, Input& in, const FormatOptions& o,
               const std::vector<FormattingPass>& passes) {
  std::string folder = in.name == "-" ? "." : files::DirName(in.name);
  VBProject& project = vbe.AddProject("Project1", files::AbsolutePath(folder));
  VBComponent& c = project.VBComponents().LoadBytes(in.bytes, in.where, folder);
  vbe.SetActiveCodePane(&c.CodeModule().CodePane());

  long line = 0;
  if (o.line > 0) {
    line = CodeLineOfFileLine(c, o.line);
    if (line == 0) {
      in.output = in.bytes;
      return;
    }
  }
  // The template comment goes in once, whatever the number of rounds.
  std::vector<FormattingPass> repeatable;
  for (FormattingPass p : passes) {
    if (p != qv_InsertTemplateComment) repeatable.push_back(p);
  }
  const int rounds = o.once ? 1 : 10;
  for (int round = 0; round < rounds; ++round) {
    const std::vector<FormattingPass>& now = round == 0 ? passes : repeatable;
    if (now.empty()) break;
    std::vector<std::string> before = Snapshot(c.CodeModule());
    RunOnce(c, now, line);
    if (Snapshot(c.CodeModule()) == before) break;
  }
  in.output = c.ExportText();
}

}  // namespace

const std::vector<std::string>& PassNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [name, pass] : PassTable()) n.push_back(name);
    return n;
  }();
  return names;
}

namespace {

// The passes named by --pass, or the run-all command without any.
std::vector<FormattingPass> ResolvePasses(const FormatOptions& o) {
  std::vector<FormattingPass> passes;
  for (const std::string& name : o.passes) {
    auto it = std::find_if(PassTable().begin(), PassTable().end(),
                           [&](const auto& p) { return p.first == name; });
    if (it == PassTable().end()) {
      std::string known;
      for (const auto& n : PassNames()) known += (known.empty() ? "" : ", ") + n;
      throw UsageError("unknown pass \"" + name + "\" (known passes: " + known + ")");
    }
    passes.push_back(it->second);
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
  FormatOne(vbe, in, o, ResolvePasses(o));
  return in.output;
}

int RunFormat(const FormatOptions& o) {
  std::vector<FormattingPass> passes = ResolvePasses(o);
  if (o.line < 0) throw UsageError("--line must be a line number (1 or more)");
  int modes = int(o.in_place) + int(o.check) + int(o.diff);
  if (modes > 1) throw UsageError("-i, --check and --diff cannot be combined");

  std::vector<Input> inputs;
  std::vector<std::string> names = o.files.empty() ? std::vector<std::string>{"-"} : o.files;
  for (const std::string& name : names) {
    Input in;
    in.name = name;
    in.where = name == "-" ? "<stdin>" : name;
    if (name == "-") {
      if (o.in_place) throw UsageError("-i cannot rewrite standard input");
      in.bytes = ReadStdin();
    } else {
      if (files::IsDirectory(name)) throw UsageError(name + ": is a folder, not a module file");
      in.bytes = files::ReadBytes(name);
    }
    inputs.push_back(std::move(in));
  }

  Session session(std::cerr, o.settings);
  // The settings must be readable before anything is formatted.
  if (!qv_ReadUserSection()) return 2;

  for (Input& in : inputs) FormatOne(session.vbe(), in, o, passes);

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
    for (const Input& in : inputs) {
      if (in.output != in.bytes) files::WriteAtomic(in.name, in.output);
    }
  } else {
    for (const Input& in : inputs) std::cout << in.output;
  }
  std::cout.flush();
  return status;
}

}  // namespace trevalo::cli
