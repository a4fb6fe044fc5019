// Where the procedures of a module stand, by the editor's rules: a Sub,
// Function or Property Get/Let/Set block (with Public, Private, Friend,
// Static); blank, comment and other lines above a declaration, back to the
// previous End line, belong to it; the lines after the last End line belong to
// the last procedure. Declare statements, Type and Enum blocks are not
// procedures; "End Sub" inside a string or a comment ends nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

class ProcedureIndex {
 public:
  // Rebuilds from the lines; `line(i)` gives line i (1-based), `count` lines.
  void Build(long count, const std::function<const std::string&(long)>& line);
  void Invalidate() { valid_ = false; }
  bool valid() const { return valid_; }

  const std::vector<ProcedureBlock>& blocks() const { return blocks_; }
  long declaration_lines() const { return declaration_lines_; }
  // The block holding `line`, or nullptr.
  const ProcedureBlock* Find(long line) const;
  // The first block of that name (without case) and kind, or nullptr.
  const ProcedureBlock* Find(std::string_view name, int kind) const;

 private:
  bool valid_ = false;
  std::vector<ProcedureBlock> blocks_;
  std::unordered_map<std::string, std::size_t> by_name_;  // first block per name and kind
  long declaration_lines_ = 0;
};

}  // namespace trevalo
