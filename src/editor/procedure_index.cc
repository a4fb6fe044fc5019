// Scans a module for its procedures once per change of the text.
#include "editor/procedure_index.h"

#include <algorithm>
#include <cctype>

namespace trevalo {

namespace {

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// The next blank-separated word of `s` from `pos`, moving `pos` past it.
std::string_view NextWord(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
  std::size_t start = pos;
  while (pos < s.size() && s[pos] != ' ') ++pos;
  return s.substr(start, pos - start);
}

// The code of a line: the text before the first apostrophe outside string
// literals, without blanks at either end.
std::string_view CodeOf(std::string_view line) {
  bool in_string = false;
  std::size_t end = line.size();
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') in_string = !in_string;
    else if (c == '\'' && !in_string) {
      end = i;
      break;
    }
  }
  std::string_view code = line.substr(0, end);
  while (!code.empty() && code.front() == ' ') code.remove_prefix(1);
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  return code;
}

bool LineContinues(std::string_view line) {
  return line.size() >= 2 && line[line.size() - 2] == ' ' && line.back() == '_';
}

std::string Key(std::string_view name, int kind) {
  return Lower(name) + '\x01' + static_cast<char>('0' + kind);
}

}  // namespace

bool ParseProcedureDeclaration(std::string_view code, std::string* name, int* kind) {
  std::size_t pos = 0;
  std::string_view w = NextWord(code, pos);
  if (IEquals(w, "Public") || IEquals(w, "Private") || IEquals(w, "Friend")) {
    w = NextWord(code, pos);
  }
  if (IEquals(w, "Static")) w = NextWord(code, pos);
  int k;
  if (IEquals(w, "Sub") || IEquals(w, "Function")) {
    k = 0;
  } else if (IEquals(w, "Property")) {
    std::string_view which = NextWord(code, pos);
    if (IEquals(which, "Get")) k = 3;
    else if (IEquals(which, "Let")) k = 1;
    else if (IEquals(which, "Set")) k = 2;
    else return false;
  } else {
    return false;
  }
  while (pos < code.size() && code[pos] == ' ') ++pos;
  std::size_t start = pos;
  while (pos < code.size() && code[pos] != ' ' && code[pos] != '(') ++pos;
  std::string_view n = code.substr(start, pos - start);
  // A type character ends the name as the editor reports it.
  while (!n.empty() && std::string_view("%&!#@$^").find(n.back()) != std::string_view::npos) {
    n.remove_suffix(1);
  }
  if (n.empty() || n == "_") return false;
  unsigned char first = static_cast<unsigned char>(n.front());
  if (!(std::isalpha(first) || first >= 0x80)) return false;
  if (name) *name = std::string(n);
  if (kind) *kind = k;
  return true;
}

bool IsProcedureEnd(std::string_view code) {
  std::size_t pos = 0;
  std::string_view w = NextWord(code, pos);
  if (!IEquals(w, "End")) return false;
  while (pos < code.size() && code[pos] == ' ') ++pos;
  std::size_t start = pos;
  while (pos < code.size() && code[pos] != ' ' && code[pos] != ':') ++pos;
  std::string_view what = code.substr(start, pos - start);
  return IEquals(what, "Sub") || IEquals(what, "Function") || IEquals(what, "Property");
}

void ProcedureIndex::Build(long count, const std::function<const std::string&(long)>& line) {
  blocks_.clear();
  by_name_.clear();
  long last_code_before_first = 0;
  bool in_proc = false;
  bool continued = false;        // the previous line ends in " _"
  bool statement_has_code = false;
  ProcedureBlock current;
  std::string name;
  int kind = 0;

  for (long i = 1; i <= count; ++i) {
    const std::string& text = line(i);
    if (continued) {
      // A continuation line starts nothing; it is code when its statement is.
      if (!in_proc && blocks_.empty() && statement_has_code) last_code_before_first = i;
      continued = LineContinues(text);
      continue;
    }
    std::string_view code = CodeOf(text);
    statement_has_code = !code.empty();
    continued = LineContinues(text);
    if (code.empty()) continue;
    if (!in_proc) {
      if (ParseProcedureDeclaration(code, &name, &kind)) {
        current = ProcedureBlock{name, kind, 0, i, 0, 0};
        in_proc = true;
      } else if (blocks_.empty() && code.front() != '#') {
        last_code_before_first = i;
      }
      continue;
    }
    if (IsProcedureEnd(code)) {
      current.end = i;
      blocks_.push_back(current);
      in_proc = false;
    } else if (ParseProcedureDeclaration(code, &name, &kind)) {
      // A declaration before the End line: the procedure above never ended.
      current.end = i - 1;
      blocks_.push_back(current);
      current = ProcedureBlock{name, kind, 0, i, 0, 0};
    }
  }
  if (in_proc) {
    current.end = count;
    blocks_.push_back(current);
  }
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    blocks_[b].start = b == 0 ? last_code_before_first + 1 : blocks_[b - 1].end + 1;
    blocks_[b].last = b + 1 == blocks_.size() ? count : blocks_[b].end;
    by_name_.emplace(Key(blocks_[b].name, blocks_[b].kind), b);
  }
  declaration_lines_ = blocks_.empty() ? count : blocks_[0].start - 1;
  valid_ = true;
}

const ProcedureBlock* ProcedureIndex::Find(long line) const {
  if (blocks_.empty() || line < blocks_.front().start || line > blocks_.back().last) return nullptr;
  auto it = std::upper_bound(blocks_.begin(), blocks_.end(), line,
                             [](long l, const ProcedureBlock& b) { return l < b.start; });
  --it;
  return line <= it->last ? &*it : nullptr;
}

const ProcedureBlock* ProcedureIndex::Find(std::string_view name, int kind) const {
  auto it = by_name_.find(Key(name, kind));
  return it == by_name_.end() ? nullptr : &blocks_[it->second];
}

}  // namespace trevalo
