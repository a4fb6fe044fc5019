// The lines of a code module and the editor's procedure queries.
#include "editor/code_module.h"

#include <algorithm>
#include <string>

#include "editor/code_pane.h"
#include "editor/editor_error.h"
#include "editor/vb_component.h"
#include "editor/vbe.h"

namespace trevalo {

namespace {

// Splits text at CR LF, LF or CR into lines, as InsertLines takes them.
std::vector<std::string> SplitText(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out.emplace_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  out.emplace_back(text.substr(start));
  return out;
}

}  // namespace

CodeModule::CodeModule(VBComponent* parent) : parent_(parent) {
  pane_ = std::make_unique<trevalo::CodePane>(this, &parent->Collection().Parent().VBE());
}

CodeModule::~CodeModule() = default;

void CodeModule::CheckLine(long line, const char* what) const {
  if (line < 1 || line > CountOfLines()) {
    throw EditorError(std::string(what) + ": line " + std::to_string(line) +
                      " is outside the module " + parent_->Name() + " (1 to " +
                      std::to_string(CountOfLines()) + ")");
  }
}

void CodeModule::Changed(long) {
  ++changes_;
  blocks_valid_ = false;
}

LineStart CodeModule::StartAt(long line, long* first) const {
  // Up to the first line of the logical line above, then down again.
  auto marked = [](const std::string& t) {
    std::size_t e = t.size();
    while (e > 0 && t[e - 1] == ' ') --e;
    return e >= 2 && t[e - 1] == '_' && t[e - 2] == ' ';
  };
  if (first) *first = line;
  long k = line - 1;
  if (k < 1 || !marked(At(k).text)) return LineStart::kFresh;
  while (k > 1 && marked(At(k - 1).text)) --k;
  LineStart start = LineStart::kFresh;
  for (; k < line; ++k) {
    if (start == LineStart::kFresh && first) *first = k;
    start = StartAfter(At(k).text, start);
  }
  if (start == LineStart::kFresh && first) *first = line;
  return start;
}

bool CodeModule::Rendering() const {
  return parent_->Collection().Parent().VBE().Rendering() == RenderMode::kVbe;
}

CodeModule::Above CodeModule::Render(long line, std::string* const* texts, std::size_t count) const {
  Above above;
  if (!Rendering() || count == 0) return above;
  long first = line;
  const LineStart start = StartAt(line, &first);
  if (start != LineStart::kFresh) {
    // The lines go on a statement begun above. When they end it, the whole
    // statement is rendered, its lines above included: a command that
    // writes a continued statement line by line gets it rendered once its
    // last line is in.
    LineStart s = start;
    std::size_t end = 0;
    while (end < count && s != LineStart::kFresh) s = StartAfter(*texts[end++], s);
    if (s == LineStart::kFresh) {
      above.first = first;
      for (long k = first; k < line; ++k) above.texts.push_back(At(k).text);
      std::vector<std::string*> whole;
      for (std::string& t : above.texts) whole.push_back(&t);
      whole.insert(whole.end(), texts, texts + end);
      RenderLines(whole.data(), whole.size(), LineStart::kFresh);
      RenderLines(texts + end, count - end, LineStart::kFresh);
      return above;
    }
  }
  RenderLines(texts, count, start);
  return above;
}

void CodeModule::Store(const Above& above) {
  const long n = static_cast<long>(above.texts.size());
  bool changed = false;
  for (long i = 0; i < n; ++i) changed = changed || At(above.first + i).text != above.texts[i];
  if (!changed) return;
  index_.BeforeEdit(above.first, n, CountOfLines(), Source());
  for (long i = 0; i < n; ++i) {
    At(above.first + i).text = above.texts[static_cast<std::size_t>(i)];
    At(above.first + i).renders_to_itself = false;
  }
  index_.AfterEdit(above.first, n, n, CountOfLines(), Source());
  Changed(above.first);
}

LineSource CodeModule::Source() const {
  return [this](long i) -> std::string_view { return At(i).text; };
}

void CodeModule::Splice(long line, long removed, std::vector<StoredLine> added) {
  index_.BeforeEdit(line, removed, CountOfLines(), Source());
  const long count = static_cast<long>(added.size());
  lines_.Splice(static_cast<std::size_t>(line - 1), static_cast<std::size_t>(removed), std::move(added));
  index_.AfterEdit(line, removed, count, CountOfLines(), Source());
  Changed(line);
}

const std::vector<StoredLine>& CodeModule::StoredLines() const {
  // The module-file layer wants the lines in one piece.
  return lines_.Compact();
}

const std::string& CodeModule::Line(long line) const {
  CheckLine(line, "Lines");
  return At(line).text;
}

std::string CodeModule::Lines(long start, long count) const {
  if (count < 0 || start < 1 || (count > 0 && start + count - 1 > CountOfLines()) ||
      (count == 0 && start > CountOfLines() + 1)) {
    throw EditorError("Lines: lines " + std::to_string(start) + " to " +
                      std::to_string(start + count - 1) + " are outside the module " +
                      parent_->Name());
  }
  std::string out;
  for (long i = start; i < start + count; ++i) {
    if (i > start) out += "\r\n";
    out += At(i).text;
  }
  return out;
}

void CodeModule::InsertLines(long line, std::string_view text) {
  if (line < 1 || line > CountOfLines() + 1) {
    throw EditorError("InsertLines: line " + std::to_string(line) +
                      " is outside the module " + parent_->Name());
  }
  std::vector<std::string> pieces = SplitText(text);
  std::vector<StoredLine> added;
  added.reserve(pieces.size());
  for (auto& p : pieces) added.push_back(StoredLine{std::move(p), default_eol_, {}});
  std::vector<std::string*> texts;
  for (StoredLine& l : added) texts.push_back(&l.text);
  const Above above = Render(line, texts.data(), texts.size());
  // Lines added after a last line without a line ending take that layout on:
  // the file still ends without one.
  if (line == CountOfLines() + 1 &&
      (line > 1 ? At(line - 1).eol.empty() : emptied_without_final_eol_)) {
    if (line > 1) At(line - 1).eol = default_eol_;
    added.back().eol.clear();
  }
  emptied_without_final_eol_ = false;
  Splice(line, 0, std::move(added));
  Store(above);
}

bool CodeModule::RewriteKeepsLines(long line, long count,
                                   const std::vector<std::string>& lines) const {
  // The last line takes part in the layout of a module without a final line
  // ending, and hidden lines of deleted lines would be left without a line:
  // such rewrites are always made.
  if (count < 1 || static_cast<std::size_t>(count) != lines.size() || line < 1 ||
      line + count - 1 >= CountOfLines()) {
    return false;
  }
  for (long k = 0; k < count; ++k) {
    const StoredLine& stored = At(line + k);
    const std::string& text = lines[static_cast<std::size_t>(k)];
    if (stored.eol != default_eol_ || !stored.hidden_after.empty() || stored.text != text ||
        text.find_first_of("\r\n") != std::string::npos) {
      return false;
    }
  }
  if (!Rendering()) return true;
  // Inserted one by one, the lines of a statement are kept as written until
  // its last line is in; then the statement is rendered whole. That gives
  // the lines back only when they are one whole statement, begun on a line
  // of its own, which rendering leaves as it is.
  if (StartAt(line) != LineStart::kFresh) return false;
  LineStart start = LineStart::kFresh;
  for (long k = 0; k < count; ++k) {
    start = StartAfter(lines[static_cast<std::size_t>(k)], start);
    if ((start == LineStart::kFresh) != (k == count - 1)) return false;
  }
  std::vector<std::string> rendered = lines;
  std::vector<std::string*> texts;
  for (std::string& t : rendered) texts.push_back(&t);
  RenderLines(texts.data(), texts.size(), LineStart::kFresh);
  return rendered == lines;
}

void CodeModule::DeleteLines(long start, long count) {
  if (count < 0 || start < 1 || start + count - 1 > CountOfLines()) {
    throw EditorError("DeleteLines: lines " + std::to_string(start) + " to " +
                      std::to_string(start + count - 1) + " are outside the module " +
                      parent_->Name());
  }
  if (count == 0) return;
  const long last = start + count - 1;
  for (long l = start; l <= last; ++l) {
    for (auto& h : At(l).hidden_after) orphans_.push_back(std::move(h));
  }
  // A last line without a line ending keeps that layout in whatever line
  // becomes last.
  if (last == CountOfLines() && At(last).eol.empty()) {
    if (start > 1) {
      At(start - 1).eol.clear();
    } else {
      emptied_without_final_eol_ = true;
    }
  }
  Splice(start, count, {});
}

bool CodeModule::StandsAlone(long line, std::string_view text) const {
  return StartAt(line) == LineStart::kFresh &&
         StartAfter(text, LineStart::kFresh) == LineStart::kFresh;
}

void CodeModule::SetLineText(long line, std::string_view text, bool renders_to_itself) {
  if (At(line).text != text) {
    index_.BeforeEdit(line, 1, CountOfLines(), Source());
    At(line).text.assign(text);
    index_.AfterEdit(line, 1, 1, CountOfLines(), Source());
    Changed(line);
  }
  At(line).renders_to_itself = renders_to_itself;
}

void CodeModule::ReplaceLine(long line, std::string_view text) {
  CheckLine(line, "ReplaceLine");
  // The passes rewrite many lines with the text they already hold, or only
  // indent them anew. Such a line, when the one it replaces renders to
  // itself, would come out of the renderer as it went in; rendering is most
  // of the cost of a replace.
  if (At(line).renders_to_itself && Rendering() &&
      (At(line).text == text || ReindentKeepsRendering(At(line).text, text)) &&
      StandsAlone(line, text)) {
    SetLineText(line, text, true);
    return;
  }
  std::vector<std::string> pieces = SplitText(text);
  std::vector<std::string*> texts;
  for (std::string& p : pieces) texts.push_back(&p);
  const bool alone = pieces.size() == 1 && Rendering() && StandsAlone(line, pieces[0]);
  const Above above = Render(line, texts.data(), texts.size());
  if (pieces.size() == 1) {
    // The common case: one line for one, nothing moves. What rendering
    // makes of a line on its own renders to itself.
    SetLineText(line, pieces[0], alone);
    Store(above);
    return;
  }
  // Several lines replace one: the hidden lines go after the last of them.
  StoredLine target = std::move(At(line));
  std::vector<StoredLine> replacement;
  replacement.reserve(pieces.size());
  for (std::string& p : pieces) replacement.push_back(StoredLine{std::move(p), default_eol_, {}});
  replacement.back().hidden_after = std::move(target.hidden_after);
  replacement.back().eol = target.eol;
  // The old line goes back for a moment so the index sees what was there.
  At(line) = StoredLine{std::move(target.text), target.eol, {}};
  Splice(line, 1, std::move(replacement));
  Store(above);
}

void CodeModule::SetStoredLines(std::vector<StoredLine> lines) {
  for (StoredLine& l : lines) l.renders_to_itself = false;
  if (Rendering() && !lines.empty()) {
    std::vector<std::string*> texts;
    texts.reserve(lines.size());
    for (StoredLine& l : lines) texts.push_back(&l.text);
    // A statement on a line of its own was rendered as it would be alone.
    std::vector<bool> alone;
    RenderLines(texts.data(), texts.size(), LineStart::kFresh, &alone);
    for (std::size_t k = 0; k < lines.size(); ++k) lines[k].renders_to_itself = alone[k];
  }
  lines_.Assign(std::move(lines));
  orphans_.clear();
  emptied_without_final_eol_ = false;
  index_.Invalidate();
  Changed(1);
}

const ProcedureIndex& CodeModule::Index() const {
  if (!index_.valid()) index_.Build(CountOfLines(), Source());
  return index_;
}

long CodeModule::CountOfDeclarationLines() const { return Index().declaration_lines(); }

const std::vector<ProcedureBlock>& CodeModule::Procedures() const {
  if (!blocks_valid_) {
    blocks_ = Index().Blocks();
    blocks_valid_ = true;
  }
  return blocks_;
}

std::optional<ProcedureBlock> CodeModule::ProcedureAt(long line) const { return Index().Find(line); }

std::string CodeModule::ProcOfLine(long line, int& kind) const {
  const std::optional<ProcedureBlock> b = Index().Find(line);
  if (!b) return "";
  kind = b->kind;
  return b->name;
}

namespace {
[[noreturn]] void NoSuchProcedure(std::string_view name, int kind, const std::string& module) {
  throw EditorError("no procedure " + std::string(name) + " of kind " + std::to_string(kind) +
                    " in module " + module);
}
}  // namespace

long CodeModule::ProcStartLine(std::string_view name, int kind) const {
  const std::optional<ProcedureBlock> b = Index().Find(name, kind);
  if (!b) NoSuchProcedure(name, kind, parent_->Name());
  return b->start;
}

long CodeModule::ProcBodyLine(std::string_view name, int kind) const {
  const std::optional<ProcedureBlock> b = Index().Find(name, kind);
  if (!b) NoSuchProcedure(name, kind, parent_->Name());
  return b->body;
}

long CodeModule::ProcCountLines(std::string_view name, int kind) const {
  const std::optional<ProcedureBlock> b = Index().Find(name, kind);
  if (!b) NoSuchProcedure(name, kind, parent_->Name());
  return b->last - b->start + 1;
}

}  // namespace trevalo
