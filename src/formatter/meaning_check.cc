// The meaning check: token streams compared with the layout taken out.
#include "formatter/meaning_check.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>

#include "editor/procedure_index.h"
#include "formatter/code_scan.h"
#include "formatter/statement.h"
#include "platform/text.h"
#include "settings/settings_file.h"
#include "vba/literals.h"
#include "vba/tokens.h"

namespace trevalo {

ModuleLines::ModuleLines(const std::vector<std::string>& lines) {
  std::size_t chars = 0;
  for (const std::string& l : lines) chars += l.size();
  Reserve(lines.size(), chars);
  for (const std::string& l : lines) Add(l);
}

void ModuleLines::Reserve(std::size_t lines, std::size_t chars) {
  ends_.reserve(lines);
  text_.reserve(chars);
}

void ModuleLines::Add(std::string_view line) {
  text_ += line;
  ends_.push_back(text_.size());
}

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

// A token as the comparison keeps it: twelve bytes, its text held in the
// stream's arena. The check runs on every module `format` changes, so a
// module of 60,000 lines must not cost much more memory than its text.
struct Tok {
  std::uint32_t offset = 0;  // of its text in its line, or in the arena
  std::int32_t line = 0;     // the physical line (1-based) where it starts
  std::uint32_t packed = 0;  // size << 6 | in_arena << 5 | optional << 4 | kind

  static constexpr std::uint32_t kMaxSize = (1u << 26) - 1;
  std::uint32_t size() const { return packed >> 6; }
  bool in_arena() const { return (packed >> 5) & 1; }
  bool optional() const { return (packed >> 4) & 1; }
  TokenKind Kind() const { return static_cast<TokenKind>(packed & 15); }
  bool Is(TokenKind k) const { return Kind() == k; }
  void Set(std::uint32_t size, TokenKind kind, bool in_arena) {
    packed = size << 6 | std::uint32_t{in_arena} << 5 | static_cast<std::uint32_t>(kind);
  }
  void SetOptional() { packed |= 16; }
};

bool EndsStatement(const Tok& t) {
  return t.Is(TokenKind::kEnd) || t.Is(TokenKind::kInlineColon) || t.Is(TokenKind::kComment);
}

// True for a line end (a colon's end keeps its text).
bool IsLineEnd(const Tok& t) { return t.Is(TokenKind::kEnd) && t.size() == 0; }

// A stretch of the module that counts to one procedure (from the comment
// lines above its declaration), or the declarations section before the first.
struct Region {
  std::string label;  // for messages: "Sub Total", "the declarations"
  ProcedureKey key;
  bool clicked = false;  // its comments may change as the command allows
};

// The tokens of a module: a deque, as a vector grown by doubling would hold
// up to twice the room it needs.
using Toks = std::deque<Tok>;

// The tokens of one side, layout removed. Most tokens' texts are read where
// they stand in their lines; the others (comments joined over continued
// lines, the "Dim" a split adds) are kept in the arena.
struct Stream {
  explicit Stream(const ModuleLines& l) : lines(l) {}
  const ModuleLines& lines;
  std::string arena;
  Toks toks;
  std::vector<Region> regions;  // the declarations, then one per declaration
  // Whether each comment's procedure was clicked, in order.
  std::vector<bool> comment_clicked;
  // The region of every comment token, in order (comments only: the other
  // tokens' regions are only wanted for messages, and found then).
  std::vector<std::uint32_t> comment_regions;
  bool too_long = false;  // a token longer than the comparison keeps

  std::string_view Text(const Tok& t) const {
    if (t.in_arena()) return {arena.data() + t.offset, t.size()};
    return lines[t.line - 1].substr(t.offset, t.size());
  }
  bool IsWord(const Tok& t, std::string_view w) const {
    return t.Is(TokenKind::kWord) && text::EqualsNoCase(Text(t), w);
  }
};

// Reads the lines into `out.toks`: "Dim a, b As X" read as "Dim a" and
// "Dim b As X" when `split_dims` (the commas between variables, outside
// parentheses, become statement ends), and statement ends without the
// layout (none at the start or the end, none repeated, a line end winning
// over a colon). The lines are tokenized a chunk at a time, cut only after a
// line that cannot go on in the next, so that the whole module's tokens
// never stand in memory twice.
void Tokenize(const ModuleLines& lines, bool split_dims, Stream& out) {
  static constexpr std::size_t kChunkLines = 512;
  std::uint32_t dim_offset = 0;
  bool have_dim = false;
  bool statement_start = true;
  bool in_dim = false;
  int depth = 0;
  auto append = [&](const Tok& t) {
    if (t.Is(TokenKind::kEnd) && (out.toks.empty() || out.toks.back().Is(TokenKind::kEnd))) {
      // A line end wins over a colon.
      if (!out.toks.empty() && t.size() == 0) out.toks.back().Set(0, TokenKind::kEnd, false);
      return;
    }
    out.toks.push_back(t);
  };
  auto take = [&](const Tok& t) {
    if (!split_dims) return append(t);
    if (EndsStatement(t)) {
      statement_start = true;
      in_dim = false;
      return append(t);
    }
    if (statement_start && !t.Is(TokenKind::kLabel)) {
      in_dim = out.IsWord(t, "Dim");
      depth = 0;
      statement_start = false;
    }
    if (in_dim && t.Is(TokenKind::kPunct)) {
      const std::string_view text = out.Text(t);
      if (text == "(") ++depth;
      if (text == ")") depth = std::max(0, depth - 1);
      if (text == "," && depth == 0) {
        Tok end = t;
        end.Set(0, TokenKind::kEnd, false);
        append(end);
        if (!have_dim) {
          dim_offset = static_cast<std::uint32_t>(out.arena.size());
          out.arena += "Dim";
          have_dim = true;
        }
        Tok dim = t;
        dim.offset = dim_offset;
        dim.Set(3, TokenKind::kWord, true);
        return append(dim);
      }
    }
    append(t);
  };

  std::vector<std::string_view> chunk;
  std::size_t first = 0;  // index of the chunk's first line
  auto flush = [&] {
    if (chunk.empty()) return;
    long line = 0;
    std::size_t column = 0;  // where the search for the next token's text starts
    for (const Token& t : TokenizeVba(std::span<const std::string_view>(chunk))) {
      if (t.line != line) {
        line = t.line;
        column = 0;
      }
      const std::size_t index = first + static_cast<std::size_t>(t.line) - 1;
      const std::size_t at =
          index < lines.size() && !t.text.empty() ? lines[index].find(t.text, column) : 0;
      const bool in_arena = !t.text.empty() && at == std::string::npos;
      if (t.text.size() > Tok::kMaxSize ||
          (in_arena && out.arena.size() > UINT32_MAX - t.text.size())) {
        out.too_long = true;
        continue;
      }
      Tok k;
      k.line = static_cast<std::int32_t>(index + 1);
      k.Set(static_cast<std::uint32_t>(t.text.size()), t.kind, in_arena);
      if (in_arena) {
        k.offset = static_cast<std::uint32_t>(out.arena.size());
        out.arena += t.text;
      } else {
        k.offset = static_cast<std::uint32_t>(at);
        column = at + t.text.size();
      }
      take(k);
    }
    first += chunk.size();
    chunk.clear();
  };
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view line = lines[k];
    chunk.push_back(line);
    // A line ending in an underscore may go on in the next one.
    const std::size_t last = line.find_last_not_of(" \t");
    const bool may_go_on = last != std::string::npos && line[last] == '_';
    if (chunk.size() >= kChunkLines && !may_go_on) flush();
  }
  flush();
  if (!out.toks.empty() && out.toks.back().Is(TokenKind::kEnd)) out.toks.pop_back();
}

// True when the tokens from `from` on form a procedure declaration.
bool IsDeclaration(const Stream& s, std::size_t from) {
  const Toks& t = s.toks;
  const std::size_t to = t.size();
  std::size_t i = from;
  if (i < to && t[i].Is(TokenKind::kLabel)) ++i;
  if (i < to && (s.IsWord(t[i], "Public") || s.IsWord(t[i], "Private") || s.IsWord(t[i], "Friend"))) {
    ++i;
  }
  if (i < to && s.IsWord(t[i], "Static")) ++i;
  return i < to &&
         (s.IsWord(t[i], "Sub") || s.IsWord(t[i], "Function") || s.IsWord(t[i], "Property"));
}

// The procedure a declaration statement starting at `k` declares, read from
// its tokens.
Region DeclaredAt(const Stream& s, std::size_t k) {
  const Toks& t = s.toks;
  Region r;
  for (std::size_t i = k; i < t.size() && !EndsStatement(t[i]); ++i) {
    if (!r.label.empty()) {
      r.key.name = std::string(s.Text(t[i]));
      r.label += " " + r.key.name;
      return r;
    }
    if (s.IsWord(t[i], "Sub") || s.IsWord(t[i], "Function") || s.IsWord(t[i], "Property")) {
      r.label = std::string(s.Text(t[i]));
      if (s.IsWord(t[i], "Property") && i + 1 < t.size() && t[i + 1].Is(TokenKind::kWord)) {
        ++i;
        r.label += " " + std::string(s.Text(t[i]));
        r.key.kind = s.IsWord(t[i], "Let") ? 1 : s.IsWord(t[i], "Set") ? 2 : 3;
      }
    }
  }
  return r;
}

bool Clicked(const ProcedureKey& key, const AllowedChanges& allowed) {
  if (!allowed.clicked) return true;
  return std::any_of(allowed.clicked->begin(), allowed.clicked->end(), [&](const ProcedureKey& c) {
    return c.kind == key.kind && text::EqualsNoCase(c.name, key.name);
  });
}

// The template comment as the pass writes it: '' and the text, the text
// perhaps shortened to fit, perhaps followed by a time stamp.
bool IsTemplateComment(std::string_view comment, std::string_view text) {
  if (!text::StartsWith(comment, "''")) return false;
  const std::string_view rest = comment.substr(2);
  return text::StartsWith(rest, text) || (!rest.empty() && text::StartsWith(text, rest));
}

// Gives every comment its procedure and, when the template comment is
// allowed, marks the template comments on the line directly after the
// declaration of a clicked procedure.
//
// A comment's procedure is read from the tokens, so that a change of layout
// (a declaration or End line broken over continuation lines) cannot move it:
// a procedure counts from the line after the End line of the one before (the
// comment lines right above its declaration when that one has no End), and
// the last one to the module's end. Whether a comment's procedure was
// clicked is also asked of the editor's own index, which the passes follow:
// where the two readings differ (damaged code), either one will do.
void Mark(Stream& s, const AllowedChanges& allowed, bool template_allowed) {
  ProcedureIndex index;
  index.Build(static_cast<long>(s.lines.size()),
              [&](long i) { return s.lines[static_cast<std::size_t>(i - 1)]; });
  const std::vector<ProcedureBlock> blocks = index.Blocks();
  std::vector<bool> block_clicked;  // [0]: the declarations section
  block_clicked.push_back(false);
  for (const ProcedureBlock& b : blocks) block_clicked.push_back(Clicked({b.name, b.kind}, allowed));
  std::size_t block = 0;  // blocks that start at or before the current line

  s.regions.push_back(Region{"the declarations", {}, false});
  struct Start {
    std::size_t token;
    std::size_t comments_before;
  };
  std::vector<Start> starts;
  std::vector<std::size_t> after_end;  // comments since the last End line
  std::size_t statement_from = 0;
  bool declaration_on_line = false;
  bool after_declaration = false;
  bool end_on_line = false;
  bool past_end = false;
  auto is_end = [&](std::size_t k) {
    return s.IsWord(s.toks[k], "End") && k + 1 < s.toks.size() &&
           (s.IsWord(s.toks[k + 1], "Sub") || s.IsWord(s.toks[k + 1], "Function") ||
            s.IsWord(s.toks[k + 1], "Property"));
  };
  for (std::size_t k = 0; k < s.toks.size(); ++k) {
    Tok& t = s.toks[k];
    if (EndsStatement(t)) {
      statement_from = k + 1;
      if (IsLineEnd(t)) {
        after_declaration = declaration_on_line;
        declaration_on_line = false;
        past_end = past_end || end_on_line;
        end_on_line = false;
      }
    } else if (k == statement_from) {
      after_declaration = false;
      if (IsDeclaration(s, k)) {
        Region r = DeclaredAt(s, k);
        r.clicked = Clicked(r.key, allowed);
        s.regions.push_back(std::move(r));
        starts.push_back({k, s.comment_regions.size()});
        for (std::size_t c : after_end) {
          s.comment_regions[c] = static_cast<std::uint32_t>(s.regions.size() - 1);
        }
        after_end.clear();
        past_end = false;
        declaration_on_line = true;
      } else if (is_end(k)) {
        end_on_line = true;
      }
    }
    if (!t.Is(TokenKind::kComment)) continue;
    while (block < blocks.size() && blocks[block].start <= t.line) ++block;
    const auto region = static_cast<std::uint32_t>(s.regions.size() - 1);
    if (past_end) after_end.push_back(s.comment_regions.size());
    s.comment_regions.push_back(region);
    s.comment_clicked.push_back(block_clicked[block]);
    if (template_allowed && after_declaration &&
        (s.regions[region].clicked || block_clicked[block]) &&
        IsTemplateComment(s.Text(t), allowed.template_text)) {
      t.SetOptional();
    }
  }
  // The comment lines right above a declaration count to its procedure; a
  // comment after code on its line stays with it.
  for (std::size_t n = 0; n < starts.size(); ++n) {
    std::size_t comment = starts[n].comments_before;
    for (std::size_t k = starts[n].token; k-- > 0;) {
      const Tok& t = s.toks[k];
      const bool own_line_comment =
          t.Is(TokenKind::kComment) && (k == 0 || IsLineEnd(s.toks[k - 1]));
      if (!IsLineEnd(t) && !own_line_comment) break;
      if (own_line_comment) s.comment_regions[--comment] = static_cast<std::uint32_t>(n + 1);
    }
  }
  // Clicked, by either reading.
  for (std::size_t c = 0; c < s.comment_regions.size(); ++c) {
    if (s.regions[s.comment_regions[c]].clicked) s.comment_clicked[c] = true;
  }
}

// The label of the procedure token `k` stands in, for messages.
std::string RegionLabel(const Stream& s, std::size_t k) {
  std::size_t comments = 0;
  std::size_t region = 0;
  std::size_t statement_from = 0;
  for (std::size_t j = 0; j <= k && j < s.toks.size(); ++j) {
    const Tok& t = s.toks[j];
    if (EndsStatement(t)) {
      statement_from = j + 1;
    } else if (j == statement_from && IsDeclaration(s, j)) {
      ++region;
    }
    if (j == k && t.Is(TokenKind::kComment)) return s.regions[s.comment_regions[comments]].label;
    if (t.Is(TokenKind::kComment)) ++comments;
  }
  return s.regions[std::min(region, s.regions.size() - 1)].label;
}

// One side of a comparison: its tokens and the lines they came from.
struct Side {
  const Stream& s;
  const ModuleLines& lines;

  // The token at `k` and the physical line it stands in, for messages.
  std::string Describe(std::size_t k) const {
    if (k >= s.toks.size()) return "nothing more";
    const Tok& t = s.toks[k];
    std::string out = trevalo::Describe(Token{t.Kind(), std::string(s.Text(t)), t.line}) +
                      " in " + RegionLabel(s, k);
    if (t.line >= 1 && t.line <= static_cast<long>(lines.size())) {
      out += " [" + std::string(text::LeftChars(lines[t.line - 1], 120)) + "]";
    }
    return out;
  }
};

// A line end and a separating colon end a statement alike. Names and
// keywords are read without letter case, and a literal by the one spelling
// the editor gives its value (5. and 5# are the same number).
bool SameToken(const Side& x, std::size_t i, const Side& y, std::size_t j) {
  const Tok& a = x.s.toks[i];
  const Tok& b = y.s.toks[j];
  if (a.Kind() != b.Kind()) return false;
  if (a.Is(TokenKind::kEnd)) return true;
  const std::string_view at = x.s.Text(a);
  const std::string_view bt = y.s.Text(b);
  if (at == bt) return true;
  if (a.Is(TokenKind::kWord)) return text::EqualsNoCase(at, bt);
  std::string p, q;
  if (a.Is(TokenKind::kNumber)) return RenderNumber(at, p) && RenderNumber(bt, q) && p == q;
  if (a.Is(TokenKind::kDate)) return RenderDate(at, p) && RenderDate(bt, q) && p == q;
  return false;
}

// A selection of a stream's tokens, by index: all of them, or those listed.
class Selection {
 public:
  explicit Selection(std::size_t all) : all_(all) {}
  explicit Selection(std::vector<std::uint32_t> picked)
      : all_(picked.size()), picked_(std::move(picked)), listed_(true) {}
  std::size_t size() const { return all_; }
  std::size_t operator[](std::size_t k) const { return listed_ ? picked_[k] : k; }

 private:
  std::size_t all_;
  std::vector<std::uint32_t> picked_;
  bool listed_ = false;
};

std::string Difference(std::string_view what, const Side& before, const Selection& b,
                       std::size_t i, const Side& after, const Selection& a, std::size_t j) {
  return std::string(what) + ": before " +
         before.Describe(i < b.size() ? b[i] : before.s.toks.size()) + ", after " +
         after.Describe(j < a.size() ? a[j] : after.s.toks.size());
}

// Where the selection goes on after the optional token at `j` and the line
// end that came with it.
std::size_t PastOptional(const Side& side, const Selection& a, std::size_t j) {
  ++j;
  if (j < a.size() && side.s.toks[a[j]].Is(TokenKind::kEnd) &&
      (j < 2 || side.s.toks[a[j - 2]].Is(TokenKind::kEnd))) {
    ++j;
  }
  return j;
}

// Compares two selections token by token; optional tokens of `a` may be
// left out.
std::optional<std::string> Compare(const Side& before, const Selection& b, const Side& after,
                                   const Selection& a, std::string_view what) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < b.size() || j < a.size()) {
    const bool same = i < b.size() && j < a.size() && SameToken(before, b[i], after, a[j]);
    if (j < a.size() && after.s.toks[a[j]].optional()) {
      // An inserted comment that the old text also had (a second run)
      // matches the later one.
      const std::size_t past = PastOptional(after, a, j);
      if (!same || (past < a.size() && SameToken(before, b[i], after, a[past]))) {
        j = past;
        continue;
      }
    }
    if (same) {
      ++i;
      ++j;
    } else if (j + 1 < a.size() && after.s.toks[a[j]].Is(TokenKind::kEnd) &&
               after.s.toks[a[j + 1]].optional()) {
      ++j;  // the end before an inserted comment on the module's last line
    } else {
      return Difference(what, before, b, i, after, a, j);
    }
  }
  return std::nullopt;
}

// The code without its comments, statement ends collapsed again.
Selection CodeOnly(const Stream& s) {
  std::size_t count = 0;
  for (const Tok& t : s.toks) count += !t.Is(TokenKind::kComment);
  std::vector<std::uint32_t> out;
  out.reserve(count);
  for (std::size_t k = 0; k < s.toks.size(); ++k) {
    const Tok& t = s.toks[k];
    if (t.Is(TokenKind::kComment)) continue;
    // Taking comments out can leave two statement ends side by side.
    if (t.Is(TokenKind::kEnd) && (out.empty() || s.toks[out.back()].Is(TokenKind::kEnd))) continue;
    out.push_back(static_cast<std::uint32_t>(k));
  }
  if (!out.empty() && s.toks[out.back()].Is(TokenKind::kEnd)) out.pop_back();
  return Selection(std::move(out));
}

// The comments, each with the number of code tokens before it: two comments
// with the same anchor stand at the same place among the code.
struct Anchored {
  std::vector<std::uint32_t> comments;
  std::vector<std::uint32_t> anchors;
};

Anchored CommentsOnly(const Stream& s) {
  Anchored out;
  out.comments.reserve(s.comment_regions.size());
  out.anchors.reserve(s.comment_regions.size());
  std::uint32_t code = 0;
  bool last_was_end = true;  // as CodeOnly counts: no end at the start, none repeated
  for (std::size_t k = 0; k < s.toks.size(); ++k) {
    const Tok& t = s.toks[k];
    if (t.Is(TokenKind::kComment)) {
      out.comments.push_back(static_cast<std::uint32_t>(k));
      out.anchors.push_back(code);
      continue;
    }
    const bool end = t.Is(TokenKind::kEnd);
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
  const Anchored b = CommentsOnly(before.s);
  const Anchored a = CommentsOnly(after.s);
  const std::vector<std::uint32_t>& b_regions = before.s.comment_regions;
  const std::vector<std::uint32_t>& a_regions = after.s.comment_regions;
  auto matches = [&](std::size_t i, std::size_t j) {
    if (i >= b.comments.size() || j >= a.comments.size()) return false;
    if (before.s.Text(before.s.toks[b.comments[i]]) != after.s.Text(after.s.toks[a.comments[j]]) ||
        b_regions[i] != a_regions[j]) {
      return false;
    }
    const bool may_move = allowed.comments_moved && before.s.comment_clicked[i];
    return may_move || b.anchors[i] == a.anchors[j];
  };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < b.comments.size() || j < a.comments.size()) {
    const bool same = matches(i, j);
    if (j < a.comments.size() && after.s.toks[a.comments[j]].optional() &&
        (!same || matches(i, j + 1))) {
      ++j;
    } else if (same) {
      ++i;
      ++j;
    } else if (i < b.comments.size() && allowed.comments_deleted &&
               before.s.comment_clicked[i]) {
      ++i;
    } else {
      return std::string("a comment changed: before ") +
             before.Describe(i < b.comments.size() ? b.comments[i] : before.s.toks.size()) +
             ", after " +
             after.Describe(j < a.comments.size() ? a.comments[j] : after.s.toks.size());
    }
  }
  return std::nullopt;
}

void Prepare(const ModuleLines& lines, const AllowedChanges& allowed,
             bool template_allowed, Stream& out) {
  Tokenize(lines, allowed.dims_split, out);
  Mark(out, allowed, template_allowed);
}

// The statements of the lines: their physical lines trimmed and joined, and
// their continuation counts.
std::vector<std::pair<std::string, long>> Statements(const ModuleLines& lines) {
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

std::optional<std::string> MeaningDifference(const ModuleLines& before, const ModuleLines& after,
                                             const AllowedChanges& allowed) {
  Stream b{before}, a{after};
  Prepare(before, allowed, false, b);
  Prepare(after, allowed, allowed.template_inserted, a);
  if (b.too_long || a.too_long) return "a token too long to compare";
  const Side sb{b, before}, sa{a, after};
  if (!allowed.comments_deleted && !allowed.comments_moved) {
    return Compare(sb, Selection(b.toks.size()), sa, Selection(a.toks.size()), "the code changed");
  }
  if (auto d = Compare(sb, CodeOnly(b), sa, CodeOnly(a), "the code changed")) return d;
  return CompareComments(sb, sa, allowed);
}

std::optional<std::string> LimitViolation(const ModuleLines& before, const ModuleLines& after) {
  std::map<std::string, std::size_t> long_before;  // trimmed text -> longest length
  for (std::size_t k = 0; k < before.size(); ++k) {
    const std::string_view l = before[k];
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
