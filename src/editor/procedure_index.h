// Where the procedures of a module stand, by the editor's rules: a Sub,
// Function or Property Get/Let/Set block (with Public, Private, Friend,
// Static); blank, comment and other lines above a declaration, back to the
// previous End line, belong to it; the lines after the last End line belong to
// the last procedure. Declare statements, Type and Enum blocks are not
// procedures; "End Sub" inside a string or a comment ends nothing.
//
// A procedure declared once per branch of an #If construct around one body
//   #If VBA7 Then / Function F() As LongPtr / #Else / Function F() As Long /
//   #End If / body / End Function
// is one procedure: a declaration of the same name and kind in a later
// branch (#ElseIf, #Else) of the construct that holds the open procedure's
// declaration does not end it. Any other declaration does, as it would
// without the #If lines.
//
// The index follows edits as they happen: an edit that adds or removes no
// declaration, End line or #If line only moves the procedures below it
// (lazily, so a run of edits down a module costs no more than the lines it
// touches), and any other edit re-reads the text only from the procedure
// above the edit until the reading meets a declaration it already knew. That
// is sound because whether a declaration continues the open procedure is
// decided by the lines from that procedure's declaration on alone.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "editor/gap_vector.h"

namespace trevalo {

struct ProcedureBlock {
  std::string name;
  int kind = 0;      // 0 Sub/Function, 1 Property Let, 2 Property Set, 3 Property Get
  long start = 0;    // first line counted to the procedure
  long body = 0;     // the declaration line
  long end = 0;      // the End line (or the last line when the End is missing)
  long last = 0;     // the last line counted to it (past `end` for the last procedure)
};

// Recognises a procedure declaration in a statement's code (comment removed,
// trimmed). On success fills name and kind.
bool ParseProcedureDeclaration(std::string_view code, std::string* name, int* kind);

// True when the statement's code is End Sub / End Function / End Property.
bool IsProcedureEnd(std::string_view code);

// Gives line i (1-based) of the module's current text.
using LineSource = std::function<std::string_view(long)>;

class ProcedureIndex {
 public:
  // Reads the whole text: `count` lines.
  void Build(long count, const LineSource& line);
  void Invalidate() { valid_ = false; }
  bool valid() const { return valid_; }

  // An edit replaces `removed` lines from `first` with `added` lines. Call
  // BeforeEdit while the old lines are still there and AfterEdit once the new
  // ones are in; `count` is the number of lines at that moment. An index that
  // is not valid ignores both (it is built when next asked).
  void BeforeEdit(long first, long removed, long count, const LineSource& line);
  void AfterEdit(long first, long removed, long added, long count, const LineSource& line);

  // The procedures in line order.
  std::vector<ProcedureBlock> Blocks() const;
  bool empty() const { return entries_.empty(); }
  // The last line of the declarations section (every line when there is no
  // procedure).
  long declaration_lines() const;
  // The block holding `line`, if any.
  std::optional<ProcedureBlock> Find(long line) const;
  // The first block of that name (without case) and kind, if any.
  std::optional<ProcedureBlock> Find(std::string_view name, int kind) const;

 private:
  // What the text says at one line: only a statement's first line can declare
  // or end a procedure.
  struct Event {
    enum Type { kNone, kDeclaration, kEnd, kDirective } type = kNone;
    std::string name;
    int kind = 0;
    bool operator==(const Event&) const = default;
  };
  // A procedure as read from the text. The other lines of ProcedureBlock
  // follow from these and the neighbours.
  struct Entry {
    std::string name;
    int kind = 0;
    long body = 0;
    long end = 0;  // the End line, 0 when the procedure has none
  };

  static Event EventAt(long i, const LineSource& line);
  // The events of lines [from, to] that exist (to is cut at `count`).
  static std::vector<Event> EventsOf(long from, long to, long count, const LineSource& line);

  // Positions with the pending move applied.
  long Body(std::size_t i) const { return entries_[i].body + (i >= shift_from_ ? shift_ : 0); }
  long EndLine(std::size_t i) const {
    return entries_[i].end == 0 ? 0 : entries_[i].end + (i >= shift_from_ ? shift_ : 0);
  }
  long DerivedEnd(std::size_t i) const;
  long Start(std::size_t i) const { return i == 0 ? last_code_ + 1 : DerivedEnd(i - 1) + 1; }
  long Last(std::size_t i) const { return i + 1 == entries_.size() ? count_ : DerivedEnd(i); }
  ProcedureBlock BlockAt(std::size_t i) const;
  // First entry whose declaration stands after `line`.
  std::size_t FirstBodyAfter(long line) const;
  // Applies the pending move to entries [from, to).
  void Settle(std::size_t from, std::size_t to, long by);
  // Moves every line number after `line` by `delta`.
  void MoveAfter(long line, long delta);
  // Reads again from the procedure above the edit until the text meets a
  // declaration that the index knew; false when that fails to line up.
  bool Rescan(long first, long removed, long added, const LineSource& line);
  void CountName(const Entry& e, int by);

  bool valid_ = false;
  // In a gap buffer: an edit that takes a procedure away and puts it back
  // (as rewriting a declaration does) moves no other entry.
  GapVector<Entry> entries_;
  // Entries from shift_from_ on still have to be moved by shift_ lines.
  std::size_t shift_from_ = 0;
  long shift_ = 0;
  long count_ = 0;
  long last_code_ = 0;  // last code line before the first declaration
  // How many entries have each name (without case) and kind. The queries by
  // name nearly always ask for the procedure just found by line, so that one
  // is tried first; a name held by one entry only needs no search.
  std::unordered_map<std::string, int> name_count_;
  mutable std::size_t last_found_ = 0;

  // What BeforeEdit saw.
  bool edit_pending_ = false;
  std::vector<Event> old_events_;
};

}  // namespace trevalo
