// Builds the variable list from the statements of each procedure.
#include "lists/variable_list.h"

#include <algorithm>

#include "editor/vbe.h"
#include "formatter/locator.h"
#include "lists/component_lists.h"
#include "lists/project_walk.h"
#include "platform/text.h"

namespace trevalo {

namespace {

// The text up to the first apostrophe that stands outside string literals.
std::string CutComment(const std::string& text) {
  for (std::size_t p = text.find('\''); p != std::string::npos; p = text.find('\'', p + 1)) {
    if (!qv_OddQuotes(std::string_view(text).substr(0, p))) return text.substr(0, p);
  }
  return text;
}

// Splits a statement line at its colons outside literals. The part before a
// colon is kept as it stands, even empty; the part after it is trimmed.
void SplitAtColons(std::string rest, std::vector<std::string>& out) {
  std::size_t from = 0;
  while (true) {
    const std::size_t p = rest.find(':', from);
    if (p == std::string::npos) break;
    if (qv_OddQuotes(std::string_view(rest).substr(0, p))) {
      from = p + 1;
      continue;
    }
    out.push_back(rest.substr(0, p));
    rest = text::Trim(std::string_view(rest).substr(p + 1));
    from = 0;
  }
  if (!rest.empty()) out.push_back(std::move(rest));
}

std::string RemoveAll(std::string text, std::string_view what) {
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p)) {
    text.erase(p, what.size());
  }
  return text;
}

std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t p = text.find(','); p != std::string::npos; p = text.find(',', start)) {
    pieces.push_back(text.substr(start, p - start));
    start = p + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

struct Declarator {
  std::string name;
  std::string type;
};

// The declarators of the Dim statements, in order. A piece whose parentheses
// are still open takes the following pieces, so a(1, 2) stays one; a damaged
// statement whose parentheses never close ends at its last piece.
std::vector<Declarator> Declarators(const std::vector<std::string>& statements) {
  std::vector<Declarator> out;
  for (const auto& s : statements) {
    if (!text::StartsWith(s, "Dim ")) continue;
    const std::vector<std::string> pieces = SplitAtCommas(RemoveAll(s, "Dim "));
    for (std::size_t i = 0; i < pieces.size();) {
      std::string d = pieces[i++];
      while (!qv_ParensBalanced(d) && i < pieces.size()) d += "," + pieces[i++];
      const std::size_t as = d.find(" As ");
      if (as == std::string::npos) {
        out.push_back({text::Trim(d), "(Variant)"});
      } else {
        out.push_back({text::Trim(std::string_view(d).substr(0, as)),
                       text::Trim(std::string_view(d).substr(as + 4))});
      }
    }
  }
  return out;
}

// A variable counts as used when a statement other than a declaration holds
// its name between blanks or before "(". The blank put in front of each
// statement lets a name at the very start count; one at the very end does not.
bool Used(const std::string& name, const std::vector<std::string>& statements) {
  const std::string base = name.substr(0, name.find('('));
  const std::string spaced = " " + base + " ";
  const std::string indexed = " " + base + "(";
  return std::any_of(statements.begin(), statements.end(), [&](const std::string& s) {
    const std::string t = " " + s;
    if (t.find(" Dim ") != std::string::npos) return false;
    return t.find(spaced) != std::string::npos || t.find(indexed) != std::string::npos;
  });
}

}  // namespace

bool qv_ParensBalanced(std::string_view text) {
  return std::count(text.begin(), text.end(), '(') == std::count(text.begin(), text.end(), ')');
}

std::vector<std::string> qv_ProcStatements(const std::string& name, long line) {
  if (!qv_ModuleProcInfo(name, line)) return {};
  const CodeModule& module = ModuleInActiveProject(name);
  const long last = std::min(ModuleProcInfo.LastLine, module.CountOfLines());
  std::vector<std::string> statements;
  // Whether a line goes on is read from the line as it stands (trailing
  // blanks aside): " _" goes on, though trimmed it is a lone "_".
  const auto goes_on = [](const std::string& raw) { return text::Continues(text::RTrim(raw)); };
  for (long l = ModuleProcInfo.FirstLine; l <= last;) {
    const std::string* raw = &module.Line(l++);
    std::string text = text::Trim(*raw);
    while (goes_on(*raw) && l <= last) {
      text.pop_back();
      raw = &module.Line(l++);
      text += text::Trim(*raw);
    }
    SplitAtColons(CutComment(text), statements);
  }
  return statements;
}

std::vector<std::vector<std::string>> qv_ProcVariables(const std::string& name, long line) {
  if (!qv_ModuleProcInfo(name, line)) return {};
  const std::string kind = std::to_string(ModuleProcInfo.ProcKind);
  const std::string proc = ModuleProcInfo.ProcName;
  const std::vector<std::string> statements = qv_ProcStatements(name, line);
  const std::vector<Declarator> declarators = Declarators(statements);
  if (declarators.empty()) return {{name, kind, proc, "変数宣言無", "", ""}};
  std::vector<std::vector<std::string>> rows;
  for (const auto& d : declarators) {
    rows.push_back(
        {name, kind, proc, d.name, d.type, Used(d.name, statements) ? "使用" : "未使用"});
  }
  return rows;
}

ListTable qv_VariableList(const std::string& name, long line, int scope) {
  ListTable table({"ModuleName", "ProcKind", "ProcName", "VarName", "VarType", "Used"});
  auto append = [&](std::vector<std::vector<std::string>> rows) {
    for (auto& r : rows) table.AddRow(std::move(r));
  };
  if (scope == kScopeProcedure) {
    append(qv_ProcVariables(name, line));
  } else if (scope == kScopeModule || scope == kScopeProject) {
    for (const auto& c : ComponentsOfActivePane()) {
      if (scope == kScopeModule && c->Name() != name) continue;
      ForEachProcedure(*c, [&] { append(qv_ProcVariables(c->Name(), ModuleProcInfo.LastLine)); });
    }
  }
  return table;
}

}  // namespace trevalo
