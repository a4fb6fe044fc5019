/*
 * Checks that closing all code windows hides every code window of unlocked projects, including
 * ones never opened and the active one, and leaves the active pane empty. A locked project's code
 * window and a designer window stay open, and no message is shown.
 */
#include <gtest/gtest.h>

#include "editor/vbe.h"
#include "fileops/file_operations.h"
#include "testing/test_editor.h"

namespace trevalo {
namespace {

TEST(CloseAllCodeWindowsTest, ClosesTheCodeWindowsOfUnlockedProjectsOnly) {
  testing::TestEditor ed;
  VBComponent& first = ed.AddModule("Module1", {"Sub A()", "End Sub"});
  VBComponent& second = ed.AddModule("Module2", {"Sub B()", "End Sub"});
  VBComponent& never_opened = ed.AddModule("Module3", {"Sub C()", "End Sub"});
  ed.Activate("Module2");  // opens its window; the command is chosen from here

  VBProject& locked = ed.vbe.AddProject("Locked", ed.dir + "/Locked.xls");
  VBComponent& hidden = locked.VBComponents().Add(kStdModule, "Secret");
  hidden.CodeModule().CodePane().Window().Open();
  // Protection is set after the window is opened, so the command must skip a window that is
  // already open.
  locked.SetProtection(1);

  VBProject& other = ed.vbe.AddProject("Other", ed.dir + "/Other.xls");
  VBComponent& after_locked = other.VBComponents().Add(kClassModule, "Class1");
  after_locked.CodeModule().CodePane().Window().Open();

  // A designer window is not a component's code window, so the command leaves it open.
  Window designer(&ed.vbe, Window::Kind::kDesigner, "Other - UserForm1 (UserForm)");
  designer.Open();
  ed.vbe.SetActiveCodePane(&second.CodeModule().CodePane());

  qv_CloseAllCodeWindows();

  for (VBComponent* c : {&first, &second, &never_opened, &after_locked}) {
    EXPECT_FALSE(c->CodeModule().CodePane().Window().Visible()) << c->Name();
  }
  EXPECT_FALSE(ed.vbe.HasActiveCodePane());
  EXPECT_EQ(ed.vbe.Windows(),
            (std::vector<Window*>{&hidden.CodeModule().CodePane().Window(), &designer}));
  EXPECT_TRUE(ed.ui.messages.empty());
  // The local designer window is closed before the test ends.
  designer.Close();
}

}  // namespace
}  // namespace trevalo
