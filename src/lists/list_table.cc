// The tables of the list builders and their turn from columns to rows.
#include "lists/list_table.h"

#include <stdexcept>

namespace trevalo {

namespace {

// Indexes run from 1 to count; with count 0 every index throws, and the message names the kind,
// the index and the range.
void CheckIndex(long index, long count, const char* what) {
  if (index < 1 || index > count) {
    throw std::out_of_range(std::string(what) + " " + std::to_string(index) +
                            " is outside the table (1 to " + std::to_string(count) + ")");
  }
}

}  // namespace

ListTable::ListTable(std::vector<std::string> headings) {
  columns_.reserve(headings.size());
  // Each heading opens its own column, so row 1 holds the headings and Rows() reads the length of
  // column 0.
  for (auto& h : headings) columns_.push_back({std::move(h)});
}

const std::string& ListTable::Cell(long column, long row) const {
  CheckIndex(column, Columns(), "column");
  CheckIndex(row, Rows(), "row");
  return columns_[column - 1][row - 1];
}

void ListTable::SetCell(long column, long row, std::string text) {
  CheckIndex(column, Columns(), "column");
  CheckIndex(row, Rows(), "row");
  columns_[column - 1][row - 1] = std::move(text);
}

long ListTable::AddRow(std::vector<std::string> cells) {
  // Checked before anything changes, so a row that is too long leaves the table as it was.
  if (static_cast<long>(cells.size()) > Columns()) {
    throw std::invalid_argument("a row of " + std::to_string(cells.size()) +
                                " cells does not fit a table of " + std::to_string(Columns()) +
                                " columns");
  }
  // Padding keeps every column the same length, which Rows() relies on by reading column 0 alone.
  cells.resize(columns_.size());
  for (std::size_t c = 0; c < columns_.size(); ++c) columns_[c].push_back(std::move(cells[c]));
  // The new row's number: the first AddRow after the headings returns 2.
  return Rows();
}

const std::string& RowTable::Cell(long row, long column) const {
  CheckIndex(row, Rows(), "row");
  CheckIndex(column, Columns(), "column");
  return rows_[row - 1][column - 1];
}

RowTable qv_TransposeTable(const ListTable& table) {
  RowTable out;
  out.columns_ = table.Columns();
  out.rows_.resize(table.Rows());
  for (long r = 1; r <= table.Rows(); ++r) {
    auto& row = out.rows_[r - 1];
    row.reserve(table.Columns());
    for (long c = 1; c <= table.Columns(); ++c) row.push_back(table.Cell(c, r));
  }
  return out;
}

}  // namespace trevalo
