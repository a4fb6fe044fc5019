/*
 * Checks that ListTable addresses cells by column then row from 1, pads short rows, throws for
 * indexes and rows outside the table, and that qv_TransposeTable swaps the two indexes.
 */
#include "lists/list_table.h"

#include <gtest/gtest.h>

namespace trevalo {
namespace {

TEST(ListTableTest, CellsAreAddressedByColumnThenRowFromOne) {
  ListTable t({"A", "B", "C"});
  t.AddRow({"a2", "b2", "c2"});
  t.AddRow({"a3"});  // missing cells stay empty
  EXPECT_EQ(t.Columns(), 3);
  EXPECT_EQ(t.Rows(), 3);
  EXPECT_EQ(t.Cell(1, 1), "A");
  EXPECT_EQ(t.Cell(3, 2), "c2");
  EXPECT_EQ(t.Cell(1, 3), "a3");
  EXPECT_EQ(t.Cell(2, 3), "");

  EXPECT_THROW(t.Cell(0, 1), std::out_of_range);
  EXPECT_THROW(t.Cell(4, 1), std::out_of_range);
  EXPECT_THROW(t.Cell(1, 4), std::out_of_range);
  EXPECT_THROW(t.AddRow({"1", "2", "3", "4"}), std::invalid_argument);
  // The rejected four-cell row added nothing.
  EXPECT_EQ(t.Rows(), 3);
}

TEST(ListTableTest, TransposeTurnsColumnsIntoRows) {
  ListTable t({"A", "B"});
  t.AddRow({"a2", "b2"});
  t.AddRow({"a3", "b3"});
  const RowTable r = qv_TransposeTable(t);
  ASSERT_EQ(r.Rows(), 3);
  ASSERT_EQ(r.Columns(), 2);
  for (long row = 1; row <= 3; ++row) {
    for (long col = 1; col <= 2; ++col) EXPECT_EQ(r.Cell(row, col), t.Cell(col, row));
  }
  EXPECT_EQ(r.Cell(3, 1), "a3");
  // The transposed table has 2 columns, so column 3 is out of range.
  EXPECT_THROW(r.Cell(1, 3), std::out_of_range);
}

}  // namespace
}  // namespace trevalo
