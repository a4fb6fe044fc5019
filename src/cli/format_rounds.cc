// The rounds of `trevalo format` over one module.
//
// Most of a module is settled after the first round or two, and every later
// round clicks on it only to find nothing to change. A click's passes are a
// function of the lines they read, so a procedure is left out of a round when
// its passes already ran on exactly the same lines, in a run that changed
// nothing: they would change nothing again.
//
// What the passes read around their procedure (the located lines, from the
// line after the previous procedure's End line to the line before the next
// declaration): the lines above, back through any run of lines ending in an
// underscore (a comment or statement carried down into the procedure, the End
// line of the procedure above), and the lines below, on through any run of
// lines that go on (a statement or comment carried past the End line, a
// label's colon below a lone underscore); whether those reach the module's
// first or last line; the located procedure itself (name, kind, declaration
// and last line), which the locator finds by name, so a second procedure of
// one name and kind is never left out; and the settings, which do not change
// while a file is formatted. A run is described by all of these, relative to
// the procedure's first line, with a 128-bit fingerprint of the lines (text,
// line ending and hidden lines), so a run that only moved down the module is
// still recognised.
#include "cli/format_rounds.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "editor/code_module.h"
#include "editor/code_pane.h"
#include "editor/vb_component.h"
#include "formatter/locator.h"

namespace trevalo::cli {

namespace {

// One click of the command with the cursor at `line`: the name and line the
// Click handler reads from the active pane, handed to every pass.
void Click(VBComponent& c, const std::vector<FormattingPass>& passes, long line,
           FormattingPass after) {
  c.CodeModule().CodePane().SetSelection(line, 1, line, 1);
  const std::string name = qv_ActiveModuleName();
  const long at = qv_ActiveLine();
  for (FormattingPass p : passes) p(name, at);
  if (after) after(name, at);
}

// The first line of the first procedure that starts after `line`; 0 when none.
long NextStartAfter(const CodeModule& m, long line) {
  for (const ProcedureBlock& b : m.Procedures()) {
    if (b.start > line) return b.start;
  }
  return 0;
}

// A digest of the module's lines: the rounds stop when it no longer
// changes, without a copy of the module kept for each round.
std::uint64_t Digest(const CodeModule& m) {
  std::uint64_t h = 1469598103934665603ull;
  for (const auto& l : m.StoredLines()) {
    h = (h ^ std::hash<std::string_view>{}(l.text)) * 1099511628211ull;
    h = (h ^ l.text.size()) * 1099511628211ull;
  }
  return h;
}

// Two 64-bit hashes of different seeds over a sequence of texts and numbers
// (a text with its length, so no two sequences run together), sixteen bytes
// at a step, each step one wide multiplication a lane.
class Fingerprint {
 public:
  void Add(std::string_view s) {
    Step(s.size(), 0);
    std::size_t i = 0;
    for (; i + 16 <= s.size(); i += 16) Step(Load(s.data() + i, 8), Load(s.data() + i + 8, 8));
    if (i < s.size()) {
      const std::size_t rest = s.size() - i;
      Step(Load(s.data() + i, std::min<std::size_t>(rest, 8)),
           rest > 8 ? Load(s.data() + i + 8, rest - 8) : 0);
    }
  }
  void AddNumber(std::uint64_t n) { Step(n, 0); }
  bool operator==(const Fingerprint&) const = default;
  std::uint64_t a() const { return a_; }

 private:
  static std::uint64_t Load(const char* p, std::size_t n) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    return w;
  }
  // The high and low halves of the full product, folded together.
  static std::uint64_t Fold(std::uint64_t x, std::uint64_t y) {
    const unsigned __int128 p = static_cast<unsigned __int128>(x) * y;
    return static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
  }
  void Step(std::uint64_t x, std::uint64_t y) {
    a_ = Fold(x ^ a_ ^ 0xa0761d6478bd642fULL, y ^ 0xe7037ed1a0b428dbULL);
    b_ = Fold(x ^ 0x8ebc6af09c88c6e3ULL, y ^ b_ ^ 0x589965cc75374cc3ULL);
  }
  std::uint64_t a_ = 0xcbf29ce484222325ULL;
  std::uint64_t b_ = 0x243f6a8885a308d3ULL;
};

// A click on a procedure, described by everything its passes read.
struct ProcedureRun {
  std::string name;
  int kind = 0;
  // Relative to the procedure's first line.
  long body = 0;
  long last = 0;
  long top = 0;     // the first line read above (<= 0)
  long bottom = 0;  // the last line read below
  bool at_top = false;     // `top` is the module's first line
  bool at_bottom = false;  // `bottom` is the module's last line
  Fingerprint lines;
  bool operator==(const ProcedureRun&) const = default;
};

struct ProcedureRunHash {
  std::size_t operator()(const ProcedureRun& r) const { return r.lines.a(); }
};

bool EndsInUnderscore(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return !s.empty() && s.back() == '_';
}

// True when a pass reading `line` may read the line after it too: the line,
// or its code part, ends in an underscore (a continuation mark, or a lone
// underscore below a label's name). Broader than any pass's own test.
bool MayGoOn(const std::string& line) {
  return EndsInUnderscore(line) || EndsInUnderscore(qv_SplitComment(line).code);
}

// The click at `at` described, when it lands on the first line of a procedure
// the locator places; nullopt otherwise (such a click is always made).
std::optional<ProcedureRun> Describe(const CodeModule& m, long at) {
  const std::optional<ProcedureBlock> b = m.ProcedureAt(at);
  if (!b || b->start != at) return std::nullopt;
  // The locator asks by name: the first procedure of this name and kind
  // answers, and the passes of another one do nothing.
  if (m.ProcStartLine(b->name, b->kind) != b->start) return std::nullopt;

  const long count = m.CountOfLines();
  // Above: the two lines over the first one (the line above is asked whether
  // it goes on from its own line above), back through lines that go on, and
  // one more for safety.
  long top = b->start - 2;
  while (top >= 1 && MayGoOn(m.Line(top))) --top;
  top = std::max(1L, top - 1);
  // Below: the line under the last one, on through lines that go on, and one
  // more for safety.
  long bottom = b->last + 1;
  while (bottom <= count && MayGoOn(m.Line(bottom))) ++bottom;
  bottom = std::min(count, bottom + 1);

  ProcedureRun r;
  r.name = b->name;
  r.kind = b->kind;
  r.body = b->body - b->start;
  r.last = b->last - b->start;
  r.top = top - b->start;
  r.bottom = bottom - b->start;
  r.at_top = top == 1;
  r.at_bottom = bottom == count;
  for (long l = top; l <= bottom; ++l) {
    const StoredLine& s = m.StoredLineAt(l);
    r.lines.Add(s.text);
    r.lines.Add(s.eol);
    r.lines.AddNumber(s.hidden_after.size());
    for (const HiddenLine& h : s.hidden_after) {
      r.lines.Add(h.text);
      r.lines.Add(h.eol);
    }
  }
  return r;
}

using SettledRuns = std::unordered_set<ProcedureRun, ProcedureRunHash>;

// One round over the whole module: a click on the first line of every
// procedure, top to bottom. The next procedure is found after the one just
// formatted, whatever it became, so the walk only goes forward; a procedure
// the locator does not place (the second of two of one name and kind) is
// clicked on, changes nothing, and is passed over. With `settled`, a click
// already known to change nothing is left out, and every click that changed
// nothing is added to it.
void ClickEveryProcedure(VBComponent& c, const std::vector<FormattingPass>& passes,
                         FormattingPass after, SettledRuns* settled) {
  CodeModule& m = c.CodeModule();
  if (m.Procedures().empty()) return;
  long at = m.Procedures().front().start;
  while (at >= 1 && at <= m.CountOfLines()) {
    std::optional<ProcedureRun> run;
    if (settled) run = Describe(m, at);
    if (!run || !settled->contains(*run)) {
      const long count = m.CountOfLines();
      const std::size_t orphans = m.OrphanedHiddenLines().size();
      const unsigned long long changes = m.ChangeCount();
      Click(c, passes, at, after);
      // Every edit counts as a change: an unchanged count is the same module,
      // and describing it again would give the same description.
      if (run && (m.ChangeCount() == changes ||
                  (m.CountOfLines() == count && m.OrphanedHiddenLines().size() == orphans &&
                   Describe(m, at) == run))) {
        settled->insert(std::move(*run));
      }
    }
    const auto b = m.ProcedureAt(at);
    at = b ? b->last + 1 : NextStartAfter(m, at);
  }
}

}  // namespace

bool FormatRounds(VBComponent& c, const std::vector<FormattingPass>& passes,
                  const RoundOptions& o) {
  CodeModule& m = c.CodeModule();
  // The template comment goes in once, however many rounds follow.
  std::vector<FormattingPass> repeated;
  for (FormattingPass p : passes) {
    if (p != qv_InsertTemplateComment) repeated.push_back(p);
  }
  // What is known to change nothing holds for one list of passes only.
  SettledRuns settled_runs;
  long line = o.line;
  std::uint64_t digest = Digest(m);
  bool settled = false;
  const int rounds = o.once ? 1 : kMaxFormatRounds;
  for (int round = 0; round < rounds && !settled; ++round) {
    const std::vector<FormattingPass>& now = round == 0 ? passes : repeated;
    if (now.empty()) break;
    if (line == 0) {
      const bool learn = o.skip_settled && !o.after_each_click && !o.once && now == repeated;
      ClickEveryProcedure(c, now, o.after_each_click, learn ? &settled_runs : nullptr);
    } else {
      // Later rounds click on the first line of the procedure that held the
      // line, which stays where it is while that procedure shrinks or grows.
      const auto b = m.ProcedureAt(line);
      const long next = b ? b->start : 0;
      Click(c, now, line, o.after_each_click);
      if (next == 0) settled = true;
      line = next;
    }
    const std::uint64_t changed_to = Digest(m);
    if (changed_to == digest) settled = true;
    digest = changed_to;
  }
  return !settled && !o.once && !repeated.empty();
}

}  // namespace trevalo::cli
