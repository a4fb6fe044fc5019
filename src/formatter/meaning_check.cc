// The meaning check: token streams compared with the layout taken out.
#include "formatter/meaning_check.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "formatter/statement.h"
#include "platform/text.h"
#include "vba/literals.h"
#include "vba/tokens.h"

namespace trevalo {

AllowedChanges& AllowedChanges::operator|=(const AllowedChanges& o) {
  comments_deleted |= o.comments_deleted;
  comments_moved |= o.comments_moved;
  dims_split |= o.dims_split;
  template_inserted |= o.template_inserted;
  return *this;
}

AllowedChanges AllowedChangesOf(FormattingPass pass) {
  AllowedChanges a;
  if (pass == qv_DeleteComments) a.comments_deleted = true;
  if (pass == qv_MoveComments) a.comments_moved = true;
  if (pass == qv_OneVarPerDim) a.dims_split = true;
  if (pass == qv_InsertTemplateComment) a.template_inserted = true;
  return a;
}

AllowedChanges RunAllChanges() {
  AllowedChanges a;
  a.comments_deleted = a.comments_moved = a.dims_split = true;
  return a;
}

namespace {

bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsWord(const Token& t, std::string_view w) {
  return t.kind == TokenKind::kWord && SameWord(t.text, w);
}

bool EndsStatement(const Token& t) {
  return t.kind == TokenKind::kEnd || t.kind == TokenKind::kInlineColon ||
         t.kind == TokenKind::kComment;
}

// "Dim a, b As X" read as "Dim a" and "Dim b As X": the commas between
// variables (outside parentheses) become statement ends.
std::vector<Token> SplitDimLists(const std::vector<Token>& in) {
  std::vector<Token> out;
  bool statement_start = true;
  bool in_dim = false;
  int depth = 0;
  for (const Token& t : in) {
    if (EndsStatement(t)) {
      out.push_back(t);
      statement_start = true;
      in_dim = false;
      continue;
    }
    if (statement_start && t.kind != TokenKind::kLabel) {
      in_dim = IsWord(t, "Dim");
      depth = 0;
      statement_start = false;
    }
    if (in_dim && t.kind == TokenKind::kPunct) {
      if (t.text == "(") ++depth;
      if (t.text == ")") depth = std::max(0, depth - 1);
      if (t.text == "," && depth == 0) {
        out.push_back(Token{TokenKind::kEnd, "", t.line});
        out.push_back(Token{TokenKind::kWord, "Dim", t.line});
        continue;
      }
    }
    out.push_back(t);
  }
  return out;
}

// Statement ends without the layout: none at the start or the end, none
// repeated.
std::vector<Token> CollapseEnds(const std::vector<Token>& in) {
  std::vector<Token> out;
  for (const Token& t : in) {
    if (t.kind == TokenKind::kEnd && (out.empty() || out.back().kind == TokenKind::kEnd)) {
      if (!out.empty() && t.text.empty()) out.back().text.clear();  // a line end wins
      continue;
    }
    out.push_back(t);
  }
  if (!out.empty() && out.back().kind == TokenKind::kEnd) out.pop_back();
  return out;
}

// True when the tokens [from, to) form a procedure declaration.
bool IsDeclaration(const std::vector<Token>& t, std::size_t from, std::size_t to) {
  std::size_t i = from;
  if (i < to && t[i].kind == TokenKind::kLabel) ++i;
  if (i < to && (IsWord(t[i], "Public") || IsWord(t[i], "Private") || IsWord(t[i], "Friend"))) ++i;
  if (i < to && IsWord(t[i], "Static")) ++i;
  return i < to && (IsWord(t[i], "Sub") || IsWord(t[i], "Function") || IsWord(t[i], "Property"));
}

struct Marked {
  Token token;
  bool optional = false;    // a template comment the pass may have inserted
  std::string procedure;    // the procedure it stands in, for messages
};

// The name of the procedure a declaration statement starting at `k` declares.
std::string DeclaredName(const std::vector<Token>& t, std::size_t k) {
  std::string kind;
  for (std::size_t i = k; i < t.size() && !EndsStatement(t[i]); ++i) {
    if (!kind.empty()) return kind + " " + t[i].text;
    if (IsWord(t[i], "Sub") || IsWord(t[i], "Function") || IsWord(t[i], "Property")) {
      kind = t[i].text;
      if (IsWord(t[i], "Property") && i + 1 < t.size() && t[i + 1].kind == TokenKind::kWord) {
        kind += " " + t[++i].text;
      }
    }
  }
  return kind;
}

// Marks the procedure of every token and, when the template comment is
// allowed, the comments beginning '' on the lines directly after a line that
// holds a declaration.
std::vector<Marked> Mark(const std::vector<Token>& tokens, bool template_allowed) {
  std::vector<Marked> out;
  std::string procedure = "the declarations";
  std::size_t statement_from = 0;
  bool declaration_on_line = false;
  bool after_declaration = false;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (EndsStatement(t)) {
      statement_from = k + 1;
      // A line end (a colon's end keeps its text).
      if (t.kind == TokenKind::kEnd && t.text.empty()) {
        after_declaration = declaration_on_line;
        declaration_on_line = false;
      }
    } else if (k == statement_from) {
      after_declaration = false;
      if (IsDeclaration(tokens, k, tokens.size())) {
        procedure = DeclaredName(tokens, k);
        declaration_on_line = true;
      }
    }
    Marked m;
    m.token = t;
    m.optional = template_allowed && after_declaration && t.kind == TokenKind::kComment &&
                 text::StartsWith(t.text, "''");
    m.procedure = procedure;
    out.push_back(std::move(m));
  }
  return out;
}

// A line end and a separating colon end a statement alike. Names and
// keywords are read without letter case, and a literal by the one spelling
// the editor gives its value (5. and 5# are the same number).
bool SameToken(const Token& a, const Token& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == TokenKind::kEnd || a.text == b.text) return true;
  if (a.kind == TokenKind::kWord) return SameWord(a.text, b.text);
  std::string x, y;
  if (a.kind == TokenKind::kNumber) return RenderNumber(a.text, x) && RenderNumber(b.text, y) && x == y;
  if (a.kind == TokenKind::kDate) return RenderDate(a.text, x) && RenderDate(b.text, y) && x == y;
  return false;
}

std::string Where(const Marked& m) { return Describe(m.token) + " in " + m.procedure; }

// One side of a difference: the token and the physical line it stands in.
std::string Side(const std::vector<Marked>& m, std::size_t k, const std::vector<std::string>& lines) {
  if (k >= m.size()) return "nothing more";
  const long line = m[k].token.line;
  std::string out = Where(m[k]);
  if (line >= 1 && line <= static_cast<long>(lines.size())) {
    out += " [" + std::string(text::LeftChars(lines[line - 1], 120)) + "]";
  }
  return out;
}

struct Streams {
  const std::vector<Marked>& b;
  const std::vector<std::string>& before;
  const std::vector<Marked>& a;
  const std::vector<std::string>& after;
};

// Compares two streams; optional tokens of `a` may be left out. With
// `subsequence`, tokens of `b` may be missing from `a` as well.
std::optional<std::string> Compare(const Streams& s, bool subsequence, std::string_view what) {
  const std::vector<Marked>& b = s.b;
  const std::vector<Marked>& a = s.a;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < b.size() || j < a.size()) {
    if (i < b.size() && j < a.size() && SameToken(b[i].token, a[j].token)) {
      ++i;
      ++j;
    } else if (j < a.size() && a[j].optional) {
      // The inserted line's own end goes with it.
      ++j;
      if (j < a.size() && a[j].token.kind == TokenKind::kEnd &&
          (j < 2 || a[j - 2].token.kind == TokenKind::kEnd)) {
        ++j;
      }
    } else if (j + 1 < a.size() && a[j].token.kind == TokenKind::kEnd && a[j + 1].optional) {
      ++j;  // the end before an inserted comment on the module's last line
    } else if (subsequence && i < b.size()) {
      ++i;
    } else {
      return std::string(what) + ": before " + Side(b, i, s.before) + ", after " +
             Side(a, j, s.after);
    }
  }
  return std::nullopt;
}

std::vector<Marked> Without(const std::vector<Marked>& in, bool comments) {
  std::vector<Marked> out;
  for (const Marked& m : in) {
    if ((m.token.kind == TokenKind::kComment) != comments) continue;
    // Taking comments out can leave two statement ends side by side.
    if (!comments && m.token.kind == TokenKind::kEnd &&
        (out.empty() || out.back().token.kind == TokenKind::kEnd)) {
      continue;
    }
    out.push_back(m);
  }
  if (!comments && !out.empty() && out.back().token.kind == TokenKind::kEnd) out.pop_back();
  return out;
}

std::vector<Marked> Prepare(const std::vector<std::string>& lines, const AllowedChanges& allowed,
                            bool template_allowed) {
  std::vector<Token> tokens = TokenizeVba(lines);
  if (allowed.dims_split) tokens = SplitDimLists(tokens);
  return Mark(CollapseEnds(tokens), template_allowed);
}

// The statements of the lines: their physical lines trimmed and joined, and
// their continuation counts.
std::vector<std::pair<std::string, long>> Statements(const std::vector<std::string>& lines) {
  std::vector<std::pair<std::string, long>> out;
  std::string joined;
  long continuations = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (!joined.empty()) joined += ' ';
    joined += text::Trim(lines[k]);
    if (LineContinues(lines[k]) && k + 1 < lines.size()) {
      ++continuations;
      continue;
    }
    out.emplace_back(std::move(joined), continuations);
    joined.clear();
    continuations = 0;
  }
  return out;
}

}  // namespace

std::optional<std::string> MeaningDifference(const std::vector<std::string>& before,
                                             const std::vector<std::string>& after,
                                             const AllowedChanges& allowed) {
  const std::vector<Marked> b = Prepare(before, allowed, false);
  const std::vector<Marked> a = Prepare(after, allowed, allowed.template_inserted);
  if (!allowed.comments_deleted && !allowed.comments_moved) {
    return Compare({b, before, a, after}, false, "the code changed");
  }
  const std::vector<Marked> b_code = Without(b, false), a_code = Without(a, false);
  if (auto d = Compare({b_code, before, a_code, after}, false, "the code changed")) return d;
  const std::vector<Marked> b_comments = Without(b, true), a_comments = Without(a, true);
  return Compare({b_comments, before, a_comments, after}, allowed.comments_deleted,
                 allowed.comments_deleted ? "a comment changed" : "the comments changed");
}

std::optional<std::string> LimitViolation(const std::vector<std::string>& before,
                                          const std::vector<std::string>& after) {
  std::map<std::string, std::size_t> long_before;  // trimmed text -> longest length
  for (const std::string& l : before) {
    const std::size_t n = text::Length(l);
    if (n > static_cast<std::size_t>(kMaxLineChars)) {
      std::size_t& best = long_before[text::Trim(l)];
      best = std::max(best, n);
    }
  }
  for (std::size_t k = 0; k < after.size(); ++k) {
    const std::size_t n = text::Length(after[k]);
    if (n <= static_cast<std::size_t>(kMaxLineChars)) continue;
    auto it = long_before.find(text::Trim(after[k]));
    if (it == long_before.end() || it->second < n) {
      return "line " + std::to_string(k + 1) + " is " + std::to_string(n) +
             " characters long, over the limit of " + std::to_string(kMaxLineChars);
    }
  }
  std::map<std::string, long> continued_before;
  for (auto& [text, count] : Statements(before)) {
    if (count > kMaxContinuations) {
      long& best = continued_before[text];
      best = std::max(best, count);
    }
  }
  for (auto& [text, count] : Statements(after)) {
    if (count <= kMaxContinuations) continue;
    auto it = continued_before.find(text);
    if (it == continued_before.end() || it->second < count) {
      return "a statement has " + std::to_string(count) + " continuations, over the limit of " +
             std::to_string(kMaxContinuations) + ": " + std::string(text::LeftChars(text, 60));
    }
  }
  return std::nullopt;
}

}  // namespace trevalo
