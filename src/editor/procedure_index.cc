// Reads a module for its procedures, and keeps that reading up to date
// through edits.
#include "editor/procedure_index.h"

#include <algorithm>
#include <cctype>

#include "platform/text.h"

namespace trevalo {

using text::EqualsNoCase;

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LowerAscii(c);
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

// What a conditional-compilation line does to the #If construct it stands
// in.
enum class Directive { kNone, kIf, kBranch, kEndIf };

// The letters of `s` from `pos` on (after blanks), moving `pos` past them:
// the keyword of "#If(x) Then" is "If".
std::string_view NextLetters(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
  std::size_t start = pos;
  while (pos < s.size() && std::isalpha(static_cast<unsigned char>(s[pos]))) ++pos;
  return s.substr(start, pos - start);
}

Directive DirectiveOf(std::string_view code) {
  if (code.empty() || code.front() != '#') return Directive::kNone;
  std::size_t pos = 1;
  std::string_view w = NextLetters(code, pos);
  if (EqualsNoCase(w, "If")) return Directive::kIf;
  if (EqualsNoCase(w, "Else") || EqualsNoCase(w, "ElseIf")) return Directive::kBranch;
  if (EqualsNoCase(w, "EndIf")) return Directive::kEndIf;
  if (EqualsNoCase(w, "End") && EqualsNoCase(NextLetters(code, pos), "If")) {
    return Directive::kEndIf;
  }
  return Directive::kNone;
}

// Follows the #If lines after the declaration of an open procedure, to tell
// whether a later declaration of the same name and kind is the same
// procedure declared again in a later branch of the construct its
// declaration stands in (one declaration per branch around one shared body,
// as code for 32- and 64-bit Office is written). Only the lines from the
// declaration on are read: the reading that starts at a declaration after an
// edit then decides as a reading of the whole text does.
class BranchWatch {
 public:
  void Restart() { *this = BranchWatch(); }
  void See(Directive d) {
    if (left_) return;
    switch (d) {
      case Directive::kIf:
        ++depth_;
        break;
      case Directive::kBranch:
        if (depth_ == 0) later_branch_ = true;
        break;
      case Directive::kEndIf:
        if (depth_ == 0) left_ = true;  // the declaration's construct ended
        else --depth_;
        break;
      case Directive::kNone:
        break;
    }
  }
  // True when a declaration here stands in a later branch of the construct
  // that holds the open procedure's last declaration, outside any construct
  // begun since.
  bool InLaterBranch() const { return !left_ && depth_ == 0 && later_branch_; }

 private:
  int depth_ = 0;            // #If constructs begun since the declaration and still open
  bool later_branch_ = false;
  bool left_ = false;
};

std::string Key(std::string_view name, int kind) {
  return Lower(name) + '\x01' + static_cast<char>('0' + kind);
}

}  // namespace

bool ParseProcedureDeclaration(std::string_view code, std::string* name, int* kind) {
  std::size_t pos = 0;
  std::string_view w = NextWord(code, pos);
  if (EqualsNoCase(w, "Public") || EqualsNoCase(w, "Private") || EqualsNoCase(w, "Friend")) {
    w = NextWord(code, pos);
  }
  if (EqualsNoCase(w, "Static")) w = NextWord(code, pos);
  int k;
  if (EqualsNoCase(w, "Sub") || EqualsNoCase(w, "Function")) {
    k = 0;
  } else if (EqualsNoCase(w, "Property")) {
    std::string_view which = NextWord(code, pos);
    if (EqualsNoCase(which, "Get")) k = 3;
    else if (EqualsNoCase(which, "Let")) k = 1;
    else if (EqualsNoCase(which, "Set")) k = 2;
    else return false;
  } else {
    return false;
  }
  while (pos < code.size() && code[pos] == ' ') ++pos;
  std::size_t start = pos;
  // The name ends at a blank, its argument list or a colon (Sub A: x = 1).
  while (pos < code.size() && code[pos] != ' ' && code[pos] != '(' && code[pos] != ':') ++pos;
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
  if (!EqualsNoCase(w, "End")) return false;
  while (pos < code.size() && code[pos] == ' ') ++pos;
  std::size_t start = pos;
  while (pos < code.size() && code[pos] != ' ' && code[pos] != ':') ++pos;
  std::string_view what = code.substr(start, pos - start);
  return EqualsNoCase(what, "Sub") || EqualsNoCase(what, "Function") ||
         EqualsNoCase(what, "Property");
}

namespace {

// One reading of the text from a statement's first line that stands outside
// every procedure. With `stop` > 0 it ends at the first declaration on a line
// at or after `stop`, and tells where.
struct Scan {
  struct Found {
    std::string name;
    int kind;
    long body;
    long end;  // 0 when the procedure has no End line
  };
  std::vector<Found> found;
  long last_code = 0;  // last code line before the first declaration
  long resync = 0;     // the declaration the reading stopped at, 0 at the end
};

Scan ReadFrom(long from, long count, const LineSource& line, bool before_first, long stop) {
  Scan s;
  bool seen_declaration = !before_first;
  bool in_proc = false;
  bool continued = false;  // the previous line ends in " _"
  bool statement_has_code = false;
  Scan::Found current;
  BranchWatch branches;
  std::string name;
  int kind = 0;
  for (long i = from; i <= count; ++i) {
    const std::string_view text = line(i);
    if (continued) {
      // A continuation line starts nothing; it is code when its statement is.
      if (!seen_declaration && statement_has_code) s.last_code = i;
      continued = LineContinues(text);
      continue;
    }
    std::string_view code = CodeOf(text);
    // An #If or #Const line, even continued, is no code of the declarations.
    statement_has_code = !code.empty() && code.front() != '#';
    continued = LineContinues(text);
    if (code.empty()) continue;
    if (!in_proc) {
      if (ParseProcedureDeclaration(code, &name, &kind)) {
        if (stop > 0 && i >= stop) {
          s.resync = i;
          return s;
        }
        current = Scan::Found{name, kind, i, 0};
        branches.Restart();
        in_proc = true;
        seen_declaration = true;
      } else if (!seen_declaration && code.front() != '#') {
        s.last_code = i;
      }
      continue;
    }
    if (IsProcedureEnd(code)) {
      current.end = i;
      s.found.push_back(std::move(current));
      in_proc = false;
    } else if (const Directive d = DirectiveOf(code); d != Directive::kNone) {
      branches.See(d);
    } else if (ParseProcedureDeclaration(code, &name, &kind)) {
      if (branches.InLaterBranch() && kind == current.kind && EqualsNoCase(name, current.name)) {
        // The same procedure declared again for another branch: its body
        // is shared, so it goes on.
        branches.Restart();
        continue;
      }
      // A declaration before the End line: the procedure above never ended.
      s.found.push_back(std::move(current));
      if (stop > 0 && i >= stop) {
        s.resync = i;
        return s;
      }
      current = Scan::Found{name, kind, i, 0};
      branches.Restart();
    }
  }
  if (in_proc) s.found.push_back(std::move(current));
  return s;
}

}  // namespace

void ProcedureIndex::Build(long count, const LineSource& line) {
  Scan s = ReadFrom(1, count, line, true, 0);
  std::vector<Entry> entries;
  entries.reserve(s.found.size());
  for (auto& f : s.found) entries.push_back(Entry{std::move(f.name), f.kind, f.body, f.end});
  name_count_.clear();
  for (const Entry& e : entries) CountName(e, 1);
  entries_.Assign(std::move(entries));
  last_code_ = s.last_code;
  count_ = count;
  shift_from_ = entries_.size();
  shift_ = 0;
  edit_pending_ = false;
  valid_ = true;
}

void ProcedureIndex::CountName(const Entry& e, int by) {
  const std::string key = Key(e.name, e.kind);
  if ((name_count_[key] += by) <= 0) name_count_.erase(key);
}

ProcedureIndex::Event ProcedureIndex::EventAt(long i, const LineSource& line) {
  Event e;
  if (i > 1 && LineContinues(line(i - 1))) return e;
  // Every word that can begin a declaration, an End statement or a
  // directive (#If) starts with one of these: most lines are passed over here.
  const std::string_view text = line(i);
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos ||
      std::string_view("pfse#").find(static_cast<char>(text[first] | 0x20)) == std::string_view::npos) {
    return e;
  }
  std::string_view code = CodeOf(text);
  if (code.empty()) return e;
  if (ParseProcedureDeclaration(code, &e.name, &e.kind)) {
    e.type = Event::kDeclaration;
  } else if (IsProcedureEnd(code)) {
    e.type = Event::kEnd;
  } else if (const Directive d = DirectiveOf(code); d != Directive::kNone) {
    // An #If line can join or part two declarations of one name.
    e.type = Event::kDirective;
    e.kind = static_cast<int>(d);
  }
  return e;
}

std::vector<ProcedureIndex::Event> ProcedureIndex::EventsOf(long from, long to, long count,
                                                            const LineSource& line) {
  std::vector<Event> events;
  for (long i = from; i <= to && i <= count; ++i) events.push_back(EventAt(i, line));
  return events;
}

void ProcedureIndex::BeforeEdit(long first, long removed, long count, const LineSource& line) {
  if (!valid_) return;
  // The lines that go, and the line after them, whose statement may change.
  old_events_ = EventsOf(first, first + removed, count, line);
  edit_pending_ = true;
}

void ProcedureIndex::AfterEdit(long first, long removed, long added, long count,
                               const LineSource& line) {
  if (!valid_) return;
  if (!edit_pending_) {
    valid_ = false;
    return;
  }
  edit_pending_ = false;
  const long delta = added - removed;
  const std::vector<Event> now = EventsOf(first, first + added, count, line);

  // The edit changes no procedure when the first line it touched says what
  // it said, the lines after that declare and end nothing before or after,
  // and the line after the edit says what it said (its statement may start
  // elsewhere now).
  bool plain = true;
  if (entries_.empty()) {
    // Without a procedure only a new declaration matters.
    for (const Event& e : now) plain = plain && e.type != Event::kDeclaration;
  } else {
    // Above the first declaration every code line moves the first start.
    plain = first > Body(0) || (first == Body(0) && removed > 0);
    const Event none;
    const Event& old_first = removed > 0 && !old_events_.empty() ? old_events_[0] : none;
    const Event& new_first = added > 0 && !now.empty() ? now[0] : none;
    plain = plain && old_first == new_first;
    for (long k = 1; k < removed && k < static_cast<long>(old_events_.size()); ++k) {
      plain = plain && old_events_[k].type == Event::kNone;
    }
    for (long k = 1; k < added && k < static_cast<long>(now.size()); ++k) {
      plain = plain && now[k].type == Event::kNone;
    }
    const bool old_next = static_cast<long>(old_events_.size()) > removed;
    const bool new_next = static_cast<long>(now.size()) > added;
    plain = plain && old_next == new_next && (!old_next || old_events_[removed] == now[added]);
  }
  old_events_.clear();
  if (plain) {
    count_ = count;
    if (delta != 0) MoveAfter(first + removed - 1, delta);
    return;
  }
  const long old_count = count_;
  count_ = count;
  if (!Rescan(first, removed, added, line)) {
    count_ = old_count;
    Build(count, line);
  }
}

long ProcedureIndex::DerivedEnd(std::size_t i) const {
  if (entries_[i].end != 0) return EndLine(i);
  return i + 1 < entries_.size() ? Body(i + 1) - 1 : count_;
}

ProcedureBlock ProcedureIndex::BlockAt(std::size_t i) const {
  return ProcedureBlock{entries_[i].name, entries_[i].kind, Start(i), Body(i), DerivedEnd(i), Last(i)};
}

std::size_t ProcedureIndex::FirstBodyAfter(long line) const {
  std::size_t lo = 0, hi = entries_.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (Body(mid) > line) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

void ProcedureIndex::Settle(std::size_t from, std::size_t to, long by) {
  for (std::size_t i = from; i < to; ++i) {
    entries_[i].body += by;
    if (entries_[i].end != 0) entries_[i].end += by;
  }
}

void ProcedureIndex::MoveAfter(long line, long delta) {
  const std::size_t j = FirstBodyAfter(line);
  // The procedure the edit fell in keeps its declaration; its End moves.
  if (j > 0 && entries_[j - 1].end != 0 && EndLine(j - 1) > line) entries_[j - 1].end += delta;
  if (shift_ == 0) {
    shift_from_ = j;
    shift_ = delta;
  } else if (j >= shift_from_) {
    Settle(shift_from_, j, shift_);
    shift_from_ = j;
    shift_ += delta;
  } else {
    Settle(j, shift_from_, delta);
    shift_ += delta;
  }
  if (shift_ == 0) shift_from_ = entries_.size();
}

bool ProcedureIndex::Rescan(long first, long removed, long added, const LineSource& line) {
  const long delta = added - removed;
  const std::size_t n = entries_.size();
  // Start at the last declaration above the edit: its line and the one
  // before it are untouched, so the reading there is what it was.
  std::size_t p = FirstBodyAfter(first - 1);
  const bool from_top = p == 0;
  if (!from_top) --p;
  const long from = from_top ? 1 : Body(p);
  Scan s = ReadFrom(from, count_, line, from_top, first + added + 1);

  // From the declaration where the reading stopped on, the text is the old
  // text moved by `delta`, so the old entries hold from there.
  std::size_t q = n;
  if (s.resync > 0) {
    q = FirstBodyAfter(s.resync - delta - 1);
    if (q >= n || Body(q) != s.resync - delta) return false;
  }

  std::size_t pending = shift_ == 0 ? q : shift_from_;
  if (pending < p) {
    Settle(pending, p, shift_);
    pending = p;
  }
  if (pending > q) Settle(q, pending, delta);
  const std::size_t moved_from = std::max(pending, q);

  bool same_names = s.found.size() == q - p;
  for (std::size_t k = 0; same_names && k < s.found.size(); ++k) {
    same_names = s.found[k].name == entries_[p + k].name && s.found[k].kind == entries_[p + k].kind;
  }
  std::vector<Entry> fresh;
  fresh.reserve(s.found.size());
  for (auto& f : s.found) fresh.push_back(Entry{std::move(f.name), f.kind, f.body, f.end});
  if (!same_names) {
    for (std::size_t k = p; k < q; ++k) CountName(entries_[k], -1);
    for (const Entry& e : fresh) CountName(e, 1);
  }
  if (fresh.size() == q - p) {
    for (std::size_t k = 0; k < fresh.size(); ++k) entries_[p + k] = std::move(fresh[k]);
  } else {
    entries_.Splice(p, q - p, std::move(fresh));
  }
  const std::size_t q_now = p + s.found.size();
  shift_from_ = moved_from - q + q_now;
  shift_ += delta;
  if (shift_ == 0) shift_from_ = entries_.size();
  if (from_top) last_code_ = s.last_code;
  return true;
}

std::vector<ProcedureBlock> ProcedureIndex::Blocks() const {
  std::vector<ProcedureBlock> out;
  out.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) out.push_back(BlockAt(i));
  return out;
}

long ProcedureIndex::declaration_lines() const {
  return entries_.empty() ? count_ : last_code_;
}

std::optional<ProcedureBlock> ProcedureIndex::Find(long line) const {
  if (entries_.empty() || line < Start(0) || line > count_) return std::nullopt;
  // The last entry that starts at or before the line.
  std::size_t lo = 0, hi = entries_.size();
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (Start(mid) <= line) lo = mid;
    else hi = mid;
  }
  if (line > Last(lo)) return std::nullopt;
  last_found_ = lo;
  return BlockAt(lo);
}

std::optional<ProcedureBlock> ProcedureIndex::Find(std::string_view name, int kind) const {
  auto it = name_count_.find(Key(name, kind));
  if (it == name_count_.end()) return std::nullopt;
  const auto matches = [&](std::size_t i) {
    return entries_[i].kind == kind && EqualsNoCase(entries_[i].name, name);
  };
  if (it->second == 1 && last_found_ < entries_.size() && matches(last_found_)) {
    return BlockAt(last_found_);
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (matches(i)) {
      last_found_ = i;
      return BlockAt(i);
    }
  }
  return std::nullopt;
}

}  // namespace trevalo
