// The meaning check: token streams compared with the layout taken out.
#include "formatter/meaning_check.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "formatter/code_scan.h"
#include "formatter/statement.h"
#include "formatter/vba_tokens.h"
#include "platform/text.h"
#include "settings/settings_file.h"

namespace trevalo {

AllowedChanges& AllowedChanges::operator|=(const AllowedChanges& o) {
  comments_deleted |= o.comments_deleted;
  comments_moved |= o.comments_moved;
  dims_split |= o.dims_split;
  template_inserted |= o.template_inserted;
  if (o.template_inserted) template_text = o.template_text;
  return *this;
}

namespace {

// Whether the comment-moving pass moves anything with these settings: as the
// pass reads them, a "leave" anywhere switches it off.
bool MovesComments(const std::vector<std::string>& settings) {
  bool moves = false;
  for (const std::string& item : settings) {
    const SettingEntry e = SplitEntry(item);
    if (e.key != "optCMon") continue;
    if (e.value == "optCMon_non") return false;
    if (e.value == "optCMon_up" || e.value == "optCMon_down") moves = true;
  }
  return moves;
}

std::string TemplateText(const std::vector<std::string>& settings) {
  std::string out;
  for (const std::string& item : settings) {
    const SettingEntry e = SplitEntry(item);
    if (e.key == "txtCMinsert") out = std::string(e.value);
  }
  return out;
}

}  // namespace

AllowedChanges AllowedChangesOf(FormattingPass pass, const std::vector<std::string>& settings) {
  AllowedChanges a;
  if (pass == qv_DeleteComments) a.comments_deleted = PassSwitchedOn(settings, "chkCM_del");
  if (pass == qv_MoveComments) a.comments_moved = MovesComments(settings);
  if (pass == qv_OneVarPerDim) a.dims_split = PassSwitchedOn(settings, "chkOTdim_cr");
  if (pass == qv_InsertTemplateComment) {
    a.template_inserted = true;
    a.template_text = TemplateText(settings);
  }
  return a;
}

AllowedChanges RunAllChanges(const std::vector<std::string>& settings) {
  AllowedChanges a;
  for (FormattingPass p : {qv_DeleteComments, qv_MoveComments, qv_OneVarPerDim}) {
    a |= AllowedChangesOf(p, settings);
  }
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

// A stretch of the module that counts to one procedure (from the comment
// lines above its declaration), or the declarations section before the first.
struct Region {
  std::string label;  // for messages: "Sub Total", "the declarations"
  ProcedureKey key;
  bool clicked = false;  // its comments may change as the command allows
};

struct Marked {
  Token token;
  bool optional = false;  // a template comment the command may have inserted
  std::size_t region = 0;
};

struct MarkedModule {
  std::vector<Marked> tokens;
  std::vector<Region> regions;
};

// The procedure a declaration statement starting at `k` declares.
Region DeclaredAt(const std::vector<Token>& t, std::size_t k) {
  Region r;
  for (std::size_t i = k; i < t.size() && !EndsStatement(t[i]); ++i) {
    if (!r.label.empty()) {
      r.label += " " + t[i].text;
      r.key.name = t[i].text;
      return r;
    }
    if (IsWord(t[i], "Sub") || IsWord(t[i], "Function") || IsWord(t[i], "Property")) {
      r.label = t[i].text;
      if (IsWord(t[i], "Property") && i + 1 < t.size() && t[i + 1].kind == TokenKind::kWord) {
        ++i;
        r.label += " " + t[i].text;
        r.key.kind = IsWord(t[i], "Let") ? 1 : IsWord(t[i], "Set") ? 2 : 3;
      }
    }
  }
  return r;
}

bool Clicked(const ProcedureKey& key, const AllowedChanges& allowed) {
  if (!allowed.clicked) return true;
  return std::any_of(allowed.clicked->begin(), allowed.clicked->end(),
                     [&](const ProcedureKey& c) { return c.kind == key.kind && SameWord(c.name, key.name); });
}

// The template comment as the pass writes it: '' and the text, the text
// perhaps shortened to fit, perhaps followed by a time stamp.
bool IsTemplateComment(std::string_view comment, std::string_view text) {
  if (!text::StartsWith(comment, "''")) return false;
  const std::string_view rest = comment.substr(2);
  return text::StartsWith(rest, text) || (!rest.empty() && text::StartsWith(text, rest));
}

// True for a line end (a colon's end keeps its text).
bool IsLineEnd(const Token& t) { return t.kind == TokenKind::kEnd && t.text.empty(); }

// Gives every token its region and, when the template comment is allowed,
// marks the template comments on the line directly after the declaration of
// a clicked procedure.
MarkedModule Mark(const std::vector<Token>& tokens, const AllowedChanges& allowed,
                  bool template_allowed) {
  MarkedModule out;
  out.regions.push_back(Region{"the declarations", {}, false});
  out.tokens.reserve(tokens.size());
  std::vector<std::size_t> declaration_starts;
  std::size_t statement_from = 0;
  bool declaration_on_line = false;
  bool after_declaration = false;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (EndsStatement(t)) {
      statement_from = k + 1;
      if (IsLineEnd(t)) {
        after_declaration = declaration_on_line;
        declaration_on_line = false;
      }
    } else if (k == statement_from) {
      after_declaration = false;
      if (IsDeclaration(tokens, k, tokens.size())) {
        Region r = DeclaredAt(tokens, k);
        r.clicked = Clicked(r.key, allowed);
        out.regions.push_back(std::move(r));
        declaration_starts.push_back(k);
        declaration_on_line = true;
      }
    }
    Marked m;
    m.token = t;
    m.region = out.regions.size() - 1;
    m.optional = template_allowed && after_declaration && t.kind == TokenKind::kComment &&
                 out.regions[m.region].clicked && IsTemplateComment(t.text, allowed.template_text);
    out.tokens.push_back(std::move(m));
  }
  // The comment lines right above a declaration count to its procedure, as
  // the editor counts them; a comment after code on its line stays with it.
  for (std::size_t start : declaration_starts) {
    const std::size_t region = out.tokens[start].region;
    for (std::size_t k = start; k-- > 0;) {
      const Token& t = out.tokens[k].token;
      const bool own_line_comment = t.kind == TokenKind::kComment &&
                                    (k == 0 || IsLineEnd(out.tokens[k - 1].token));
      if (!IsLineEnd(t) && !own_line_comment) break;
      out.tokens[k].region = region;
    }
  }
  return out;
}

// A line end and a separating colon end a statement alike.
bool SameToken(const Token& a, const Token& b) {
  return a.kind == b.kind && (a.kind == TokenKind::kEnd || a.text == b.text);
}

// One side of a comparison: its marked tokens and the lines they came from.
struct Side {
  const MarkedModule& m;
  const std::vector<std::string>& lines;

  // The token at `k` and the physical line it stands in, for messages.
  std::string Describe(std::size_t k, const std::vector<Marked>& tokens) const {
    if (k >= tokens.size()) return "nothing more";
    const Marked& t = tokens[k];
    const long line = t.token.line;
    std::string out = trevalo::Describe(t.token) + " in " + m.regions[t.region].label;
    if (line >= 1 && line <= static_cast<long>(lines.size())) {
      out += " [" + std::string(text::LeftChars(lines[line - 1], 120)) + "]";
    }
    return out;
  }
};

std::string Difference(std::string_view what, const Side& before, const std::vector<Marked>& b,
                       std::size_t i, const Side& after, const std::vector<Marked>& a,
                       std::size_t j) {
  return std::string(what) + ": before " + before.Describe(i, b) + ", after " +
         after.Describe(j, a);
}

// Where the stream goes on after the optional token at `j` and the line end
// that came with it.
std::size_t PastOptional(const std::vector<Marked>& a, std::size_t j) {
  ++j;
  if (j < a.size() && a[j].token.kind == TokenKind::kEnd &&
      (j < 2 || a[j - 2].token.kind == TokenKind::kEnd)) {
    ++j;
  }
  return j;
}

// Compares two whole streams; optional tokens of `a` may be left out.
std::optional<std::string> Compare(const Side& before, const std::vector<Marked>& b,
                                   const Side& after, const std::vector<Marked>& a,
                                   std::string_view what) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < b.size() || j < a.size()) {
    const bool same = i < b.size() && j < a.size() && SameToken(b[i].token, a[j].token);
    if (j < a.size() && a[j].optional) {
      // An inserted comment that the old text also had (a second run)
      // matches the later one.
      const std::size_t past = PastOptional(a, j);
      if (!same || (past < a.size() && SameToken(b[i].token, a[past].token))) {
        j = past;
        continue;
      }
    }
    if (same) {
      ++i;
      ++j;
    } else if (j + 1 < a.size() && a[j].token.kind == TokenKind::kEnd && a[j + 1].optional) {
      ++j;  // the end before an inserted comment on the module's last line
    } else {
      return Difference(what, before, b, i, after, a, j);
    }
  }
  return std::nullopt;
}

// The code without its comments, statement ends collapsed again.
std::vector<Marked> CodeOnly(const std::vector<Marked>& in) {
  std::vector<Marked> out;
  out.reserve(in.size());
  for (const Marked& m : in) {
    if (m.token.kind == TokenKind::kComment) continue;
    // Taking comments out can leave two statement ends side by side.
    if (m.token.kind == TokenKind::kEnd && (out.empty() || out.back().token.kind == TokenKind::kEnd)) {
      continue;
    }
    out.push_back(m);
  }
  if (!out.empty() && out.back().token.kind == TokenKind::kEnd) out.pop_back();
  return out;
}

// The comments, each with the number of code tokens before it: two comments
// with the same anchor stand at the same place among the code.
struct Anchored {
  std::vector<Marked> comments;
  std::vector<std::size_t> anchors;
};

Anchored CommentsOnly(const std::vector<Marked>& in) {
  Anchored out;
  std::size_t code = 0;
  bool last_was_end = true;  // as CodeOnly counts: no end at the start, none repeated
  for (const Marked& m : in) {
    if (m.token.kind == TokenKind::kComment) {
      out.comments.push_back(m);
      out.anchors.push_back(code);
      continue;
    }
    const bool end = m.token.kind == TokenKind::kEnd;
    if (end && last_was_end) continue;
    ++code;
    last_was_end = end;
  }
  return out;
}

// Compares the comments: the same text in the same procedure, at the same
// place among the code unless moving was allowed there; a comment of a
// clicked procedure may be missing when deleting was allowed.
std::optional<std::string> CompareComments(const Side& before, const Side& after,
                                           const AllowedChanges& allowed) {
  const Anchored b = CommentsOnly(before.m.tokens);
  const Anchored a = CommentsOnly(after.m.tokens);
  auto matches = [&](std::size_t i, std::size_t j) {
    if (i >= b.comments.size() || j >= a.comments.size()) return false;
    const Marked& x = b.comments[i];
    const Marked& y = a.comments[j];
    if (x.token.text != y.token.text || x.region != y.region) return false;
    const bool may_move = allowed.comments_moved && before.m.regions[x.region].clicked;
    return may_move || b.anchors[i] == a.anchors[j];
  };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < b.comments.size() || j < a.comments.size()) {
    const bool same = matches(i, j);
    if (j < a.comments.size() && a.comments[j].optional && (!same || matches(i, j + 1))) {
      ++j;
    } else if (same) {
      ++i;
      ++j;
    } else if (i < b.comments.size() && allowed.comments_deleted &&
               before.m.regions[b.comments[i].region].clicked) {
      ++i;
    } else {
      return Difference("a comment changed", before, b.comments, i, after, a.comments, j);
    }
  }
  return std::nullopt;
}

MarkedModule Prepare(const std::vector<std::string>& lines, const AllowedChanges& allowed,
                     bool template_allowed) {
  std::vector<Token> tokens = TokenizeVba(lines);
  if (allowed.dims_split) tokens = SplitDimLists(tokens);
  return Mark(CollapseEnds(tokens), allowed, template_allowed);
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
  const MarkedModule b = Prepare(before, allowed, false);
  const MarkedModule a = Prepare(after, allowed, allowed.template_inserted);
  const Side sb{b, before}, sa{a, after};
  if (!allowed.comments_deleted && !allowed.comments_moved) {
    return Compare(sb, b.tokens, sa, a.tokens, "the code changed");
  }
  const std::vector<Marked> b_code = CodeOnly(b.tokens), a_code = CodeOnly(a.tokens);
  if (auto d = Compare(sb, b_code, sa, a_code, "the code changed")) return d;
  return CompareComments(sb, sa, allowed);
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
