// A component's code: numbered lines (from 1) and the procedure queries of the
// editor. The lines sit in a gap buffer and the procedure index follows each
// edit, so a pass that edits its way down a whole module costs time in
// proportion to the lines it touches, not to the module's size per edit.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/gap_vector.h"
#include "editor/procedure_index.h"
#include "vba/render.h"

namespace trevalo {

class VBComponent;
class CodePane;

// A line of the module file that the editor hides (an Attribute line inside the
// code), kept with its line ending so the file comes back byte for byte.
struct HiddenLine {
  std::string text;
  std::string eol;
};

// A visible line with its line ending in the file it came from ("" for a last
// line without one) and the hidden lines that stood directly after it.
struct StoredLine {
  std::string text;
  std::string eol;
  std::vector<HiddenLine> hidden_after;
  // Set by the editor only: the text is what rendering makes of it as a
  // statement on a line of its own (so rendering it again changes nothing).
  bool renders_to_itself = false;
};

class CodeModule {
 public:
  explicit CodeModule(VBComponent* parent);
  ~CodeModule();
  CodeModule(const CodeModule&) = delete;
  CodeModule& operator=(const CodeModule&) = delete;

  VBComponent& Parent() const { return *parent_; }
  trevalo::CodePane& CodePane() const { return *pane_; }

  // Text of `count` lines from `start`, joined by CR LF (no final CR LF).
  // Throws EditorError when the range leaves the module.
  std::string Lines(long start, long count) const;
  // One line without copying; throws EditorError when out of range.
  const std::string& Line(long line) const;
  long CountOfLines() const { return static_cast<long>(lines_.size()); }
  // The last line of the declarations section (0 when it is empty).
  long CountOfDeclarationLines() const;

  // Every line that enters the module (InsertLines, ReplaceLine,
  // SetStoredLines) is stored as the editor renders it, unless the editor's
  // rendering is switched off (VBE::SetRendering).

  // Inserts before `line` (CountOfLines() + 1 appends); CR LF, LF or CR in
  // `text` makes several lines. Throws EditorError for a line out of range.
  void InsertLines(long line, std::string_view text);
  // Deletes `count` lines from `start`; later lines move up.
  void DeleteLines(long start, long count = 1);
  // Whether DeleteLines(line, count) followed by InsertLines(line + k,
  // lines[k]) for each line in order would leave the module exactly as it is:
  // its text, line endings and hidden lines. A pass that rewrites a statement
  // that way asks first and leaves alone a statement it would only write back.
  bool RewriteKeepsLines(long line, long count, const std::vector<std::string>& lines) const;
  // Replaces one line. A text holding line breaks replaces the line by several.
  void ReplaceLine(long line, std::string_view text);

  // Name of the procedure holding `line`, empty in the declarations section or
  // past the end. `kind` receives 0 Sub/Function, 1 Let, 2 Set, 3 Get; the
  // value passed in is not read.
  std::string ProcOfLine(long line, int& kind) const;
  // Queries by name (compared without case) and kind; the first procedure of
  // that name and kind answers. Throw EditorError when there is none.
  long ProcStartLine(std::string_view name, int kind) const;
  long ProcBodyLine(std::string_view name, int kind) const;
  long ProcCountLines(std::string_view name, int kind) const;

  // The procedures of the module in line order.
  const std::vector<ProcedureBlock>& Procedures() const;
  // The procedure holding `line` (as ProcOfLine finds it), if any.
  std::optional<ProcedureBlock> ProcedureAt(long line) const;

  // Layout access for the module-file layer. The lines are gathered in one
  // piece for it, which moves them: a reference that Line() gave before does
  // not survive this call (as it would not survive an edit).
  const std::vector<StoredLine>& StoredLines() const;
  // One line with its layout, without gathering the lines in one piece.
  const StoredLine& StoredLineAt(long line) const {
    CheckLine(line, "Lines");
    return At(line);
  }
  void SetStoredLines(std::vector<StoredLine> lines);
  // Hidden lines whose visible line was deleted, in the order they were cut.
  const std::vector<HiddenLine>& OrphanedHiddenLines() const { return orphans_; }
  // The line ending given to new lines.
  const std::string& DefaultEol() const { return default_eol_; }
  void SetDefaultEol(std::string eol) { default_eol_ = std::move(eol); }

  // Counts every change to the text; lets callers see whether anything changed.
  unsigned long long ChangeCount() const { return changes_; }

 private:
  void CheckLine(long line, const char* what) const;
  void Changed(long from_line);
  const ProcedureIndex& Index() const;

  StoredLine& At(long line) const { return lines_[static_cast<std::size_t>(line - 1)]; }
  // Replaces `removed` lines from `line` with `added`, keeping the index
  // up to date.
  void Splice(long line, long removed, std::vector<StoredLine> added);
  LineSource Source() const;
  bool Rendering() const;
  // Lines above an edit that get a new rendering with it: those of a
  // statement that the edit ends.
  struct Above {
    long first = 0;
    std::vector<std::string> texts;
  };
  // Renders lines about to be stored at `line` (when rendering is on).
  Above Render(long line, std::string* const* texts, std::size_t count) const;
  // Stores the new rendering of lines above an edit.
  void Store(const Above& above);
  // Where line `line` starts, from the stored lines above it; `first`
  // receives the first line of the logical line it belongs to.
  LineStart StartAt(long line, long* first = nullptr) const;
  // Puts `text` in line `line` (the index and the change count told when it
  // differs) and notes whether it renders to itself.
  void SetLineText(long line, std::string_view text, bool renders_to_itself);
  // Whether `text` at `line` is a statement on a line of its own, which
  // rendering reads without the lines around it.
  bool StandsAlone(long line, std::string_view text) const;

  VBComponent* parent_;
  std::unique_ptr<trevalo::CodePane> pane_;
  mutable GapVector<StoredLine> lines_;
  std::vector<HiddenLine> orphans_;
  std::string default_eol_ = "\r\n";
  // Every line was deleted from a module whose last line had no line ending:
  // the next line added last takes that layout on.
  bool emptied_without_final_eol_ = false;
  unsigned long long changes_ = 0;
  mutable ProcedureIndex index_;
  mutable std::vector<ProcedureBlock> blocks_;  // Procedures(), made when asked
  mutable bool blocks_valid_ = false;
};

}  // namespace trevalo
