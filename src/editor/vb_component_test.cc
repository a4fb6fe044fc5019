// Finding components by name through renames and removals.
#include "editor/vb_component.h"

#include <gtest/gtest.h>

#include "editor/editor_error.h"
#include "testing/test_editor.h"

namespace trevalo {
namespace {

using testing::TestEditor;

// Exercises by_name_ through every path that changes it: lookups that ignore case, a rename, a
// refused rename, a rename that changes only case, and a removal that frees the name.
TEST(VBComponentsTest, NamesFindTheirComponentThroughRenamesAndRemovals) {
  TestEditor ed;
  VBComponents& all = ed.project->VBComponents();
  VBComponent& a = ed.AddModule("Alpha", {"Sub A()", "End Sub"});
  VBComponent& b = ed.AddModule("Beta", {});
  EXPECT_EQ(all.Find("alpha"), &a) << "names compare without letter case";
  EXPECT_EQ(&all.Item("BETA"), &b);

  a.SetName("Gamma");
  EXPECT_EQ(all.Find("Alpha"), nullptr);
  EXPECT_EQ(all.Find("gamma"), &a);
  // "GAMMA" folds to the key already held by a, so b's rename throws.
  EXPECT_THROW(b.SetName("GAMMA"), EditorError);
  EXPECT_EQ(all.Find("Beta"), &b) << "a refused rename leaves the name as it was";
  a.SetName("GAMMA");  // only the letter case changes
  EXPECT_EQ(all.Find("Gamma"), &a);

  all.Remove(a);
  EXPECT_EQ(all.Find("Gamma"), nullptr);
  EXPECT_THROW(all.Item("Gamma"), EditorError);
  // The removed name can be taken again, and Find then points to the new component, not the
  // destroyed one.
  VBComponent& again = ed.AddModule("Gamma", {});
  EXPECT_EQ(all.Find("gamma"), &again);
}

}  // namespace
}  // namespace trevalo
