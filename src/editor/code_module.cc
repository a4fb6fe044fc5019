// The lines of a code module and the editor's procedure queries.
#include "editor/code_module.h"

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
  index_.Invalidate();
}

const std::string& CodeModule::Line(long line) const {
  CheckLine(line, "Lines");
  return lines_[line - 1].text;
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
    out += lines_[i - 1].text;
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
  lines_.insert(lines_.begin() + (line - 1), std::make_move_iterator(added.begin()),
                std::make_move_iterator(added.end()));
  Changed(line);
}

void CodeModule::DeleteLines(long start, long count) {
  if (count < 0 || start < 1 || start + count - 1 > CountOfLines()) {
    throw EditorError("DeleteLines: lines " + std::to_string(start) + " to " +
                      std::to_string(start + count - 1) + " are outside the module " +
                      parent_->Name());
  }
  if (count == 0) return;
  auto first = lines_.begin() + (start - 1);
  auto last = first + count;
  for (auto it = first; it != last; ++it) {
    for (auto& h : it->hidden_after) orphans_.push_back(std::move(h));
  }
  // A last line without a line ending keeps that layout in whatever line
  // becomes last.
  if (last == lines_.end() && !lines_.empty() && lines_.back().eol.empty() &&
      first != lines_.begin()) {
    (first - 1)->eol.clear();
  }
  lines_.erase(first, last);
  Changed(start);
}

void CodeModule::ReplaceLine(long line, std::string_view text) {
  CheckLine(line, "ReplaceLine");
  std::vector<std::string> pieces = SplitText(text);
  StoredLine& target = lines_[line - 1];
  target.text = std::move(pieces[0]);
  if (pieces.size() > 1) {
    // Several lines replace one: the hidden lines go after the last of them.
    std::vector<StoredLine> extra;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
      extra.push_back(StoredLine{std::move(pieces[i]), default_eol_, {}});
    }
    extra.back().hidden_after = std::move(target.hidden_after);
    target.hidden_after.clear();
    extra.back().eol = target.eol;
    target.eol = default_eol_;
    lines_.insert(lines_.begin() + line, std::make_move_iterator(extra.begin()),
                  std::make_move_iterator(extra.end()));
  }
  Changed(line);
}

void CodeModule::SetStoredLines(std::vector<StoredLine> lines) {
  lines_ = std::move(lines);
  orphans_.clear();
  Changed(1);
}

const ProcedureIndex& CodeModule::Index() const {
  if (!index_.valid()) {
    index_.Build(CountOfLines(), [this](long i) -> const std::string& { return lines_[i - 1].text; });
  }
  return index_;
}

long CodeModule::CountOfDeclarationLines() const { return Index().declaration_lines(); }

const std::vector<ProcedureBlock>& CodeModule::Procedures() const { return Index().blocks(); }

std::string CodeModule::ProcOfLine(long line, int& kind) const {
  const ProcedureBlock* b = Index().Find(line);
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
  const ProcedureBlock* b = Index().Find(name, kind);
  if (!b) NoSuchProcedure(name, kind, parent_->Name());
  return b->start;
}

long CodeModule::ProcBodyLine(std::string_view name, int kind) const {
  const ProcedureBlock* b = Index().Find(name, kind);
  if (!b) NoSuchProcedure(name, kind, parent_->Name());
  return b->body;
}

long CodeModule::ProcCountLines(std::string_view name, int kind) const {
  const ProcedureBlock* b = Index().Find(name, kind);
  if (!b) NoSuchProcedure(name, kind, parent_->Name());
  return b->last - b->start + 1;
}

}  // namespace trevalo
