// A small project as users write them, shared by the tests of the lists: a
// module of declarations only, a module with a property of two blocks and a
// function with continued lines, a class and a form.
#pragma once

#include <string>
#include <vector>

#include "lists/list_table.h"
#include "testing/test_editor.h"

namespace trevalo::testing {

// Components go in as Decls, Module1, Class1, UserForm1, the project order in which the component
// list and scope 3 report them.
inline void AddSampleProject(TestEditor& ed) {
  // Decls holds no procedure, so its scope-2 variable list is the headings alone.
  ed.AddModule("Decls", {
                            "Option Explicit",
                            "Public Const kMax As Long = 10",
                            "Public gTitle As String",
                        });
  ed.AddModule("Module1", {
                              "Option Explicit",                                 // 1
                              "Private mValue As Long",                          // 2
                              "",                                                // 3
                              "' 値を返す",                                      // 4
                              "Public Property Get Value() As Long",             // 5
                              "    Dim v As Long",                               // 6
                              "    v = mValue",                                  // 7
                              "    Value = v",                                   // 8
                              "End Property",                                    // 9
                              "",                                                // 10
                              "Public Property Let Value(ByVal x As Long)",      // 11
                              "    mValue = x",                                  // 12
                              "End Property",                                    // 13
                              "",                                                // 14
                              "Public Function Total(ByVal a As Long, _",        // 15
                              "                      ByVal b As Long) As Long",  // 16
                              "    Dim s As Long, _",                            // 17
                              "        m(1 To 2, 1 To 3) As Double",             // 18
                              "    m(1, 2) = 0",                                 // 19
                              "    Total = a + b",                               // 20
                              "End Function",                                    // 21
                          });
  // Its c appears only as the last word of "Set mItems = c", so the variable list marks it unused.
  ed.AddModule("Class1",
               {
                   "Option Explicit",
                   "Private mItems As Collection",
                   "",
                   "Private Sub Class_Initialize()",
                   "    Dim c As New Collection",
                   "    Set mItems = c",
                   "End Sub",
               },
               kClassModule);
  ed.AddModule("UserForm1",
               {
                   "Private Sub CommandButton1_Click()",
                   "    Dim 名前 As String * 10: 名前 = \"東京:大阪\" ' 区切り: Dim x",
                   "    MsgBox 名前",
                   "End Sub",
               },
               kMSForm);
}

using Rows = std::vector<std::vector<std::string>>;

// The table's rows, headings first, each as its cells from column 1 on.
inline Rows RowsOf(const ListTable& t) {
  // Sized to the row count first, so a table of headings alone gives one row.
  Rows out(t.Rows());
  for (long r = 1; r <= t.Rows(); ++r) {
    // Cell takes column first, so the inner loop turns each row of the table into one vector.
    for (long c = 1; c <= t.Columns(); ++c) out[r - 1].push_back(t.Cell(c, r));
  }
  return out;
}

}  // namespace trevalo::testing
