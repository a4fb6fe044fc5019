// The tables the list builders hand to the list window: text cells addressed
// by column first and row second, both from 1, row 1 holding the headings.
#pragma once

#include <string>
#include <vector>

namespace trevalo {

class ListTable {
 public:
  // A table holding only its row of headings; their count fixes the columns.
  explicit ListTable(std::vector<std::string> headings);

  long Columns() const { return static_cast<long>(columns_.size()); }
  long Rows() const { return columns_.empty() ? 0 : static_cast<long>(columns_[0].size()); }

  // Throws std::out_of_range for a column or row outside the table.
  const std::string& Cell(long column, long row) const;
  void SetCell(long column, long row, std::string text);

  // Appends a row and returns its number. Cells missing at the end stay
  // empty; more cells than columns throw std::invalid_argument.
  long AddRow(std::vector<std::string> cells = {});

 private:
  std::vector<std::vector<std::string>> columns_;  // [column][row], from 0
};

// The same cells addressed by row first and column second, both from 1.
class RowTable {
 public:
  long Rows() const { return static_cast<long>(rows_.size()); }
  long Columns() const { return columns_; }
  // Throws std::out_of_range for a row or column outside the table.
  const std::string& Cell(long row, long column) const;

 private:
  friend RowTable qv_TransposeTable(const ListTable& table);
  std::vector<std::vector<std::string>> rows_;  // [row][column], from 0
  long columns_ = 0;
};

// Row r, column c of the result is column c, row r of `table`.
RowTable qv_TransposeTable(const ListTable& table);

}  // namespace trevalo
