// The built shared library, loaded as a host loads it: its four entry
// points, the registration values they record, the add-in objects it hands
// out, and the version data it carries.
#include "testing/scoped_env.h"
#include "addin/server_exports.h"

#ifdef _WIN32
#include "platform/wide.h"
#else
#include <dlfcn.h>
#endif
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "addin/menu_table.h"
#include "addin/registration.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "testing/test_editor.h"

namespace trevalo {
namespace {

namespace fs = std::filesystem;

using ::trevalo::testing::ScopedEnv;

// The library stays loaded for the whole run: editor objects of the tests
// hold event sinks whose code lives in it.
// On Windows the library is a DLL loaded by LoadLibrary, on Linux a shared
// object loaded by dlopen.
#ifdef _WIN32
void* LoadAddIn() {
  // On Windows the library path goes through files::NativePath, and its c_str() is handed to the
  // wide-character LoadLibraryW. A null handle fails every test in SetUp, which then streams the
  // GetLastError code that LoadError formats.
  return ::LoadLibraryW(files::NativePath(TREVALO_ADDIN_LIBRARY).c_str());
}
void* Symbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle), name));
}
std::string LoadError() { return "LoadLibrary failed: error " + std::to_string(::GetLastError()); }
#else
// RTLD_NOW resolves every undefined symbol while loading, so a library with an unresolved
// reference fails here and not at its first call. RTLD_LOCAL keeps its symbols out of the lookup
// of libraries loaded later.
void* LoadAddIn() { return dlopen(TREVALO_ADDIN_LIBRARY, RTLD_NOW | RTLD_LOCAL); }
void* Symbol(void* handle, const char* name) { return dlsym(handle, name); }
// dlerror describes the latest dlopen or dlsym failure. The gtest assertion streams this message
// only when the handle check fails, so it is read right after the failed load.
std::string LoadError() { return dlerror(); }
#endif

// Resolves the four entry points by name once. When loading fails, the handle and all four
// function pointers stay null, and SetUp turns that into a test failure.
struct Library {
  Library() {
    handle = LoadAddIn();
    // Returning here keeps every pointer null rather than calling Symbol on a null handle.
    if (!handle) return;
    reg = reinterpret_cast<int32_t (*)()>(Symbol(handle, "DllRegisterServer"));
    unreg = reinterpret_cast<int32_t (*)()>(Symbol(handle, "DllUnregisterServer"));
    get = reinterpret_cast<int32_t (*)(const char*, TrevaloAddIn*)>(
        Symbol(handle, "DllGetClassObject"));
    can_unload = reinterpret_cast<int32_t (*)()>(Symbol(handle, "DllCanUnloadNow"));
  }
  void* handle = nullptr;
  int32_t (*reg)() = nullptr;
  int32_t (*unreg)() = nullptr;
  int32_t (*get)(const char*, TrevaloAddIn*) = nullptr;
  int32_t (*can_unload)() = nullptr;
};

// The function-local static loads the library on first use, and nothing here ever closes it. That
// matches the rule above that editor objects keep using the library's code for the whole run.
const Library& Lib() {
  static const Library lib;
  return lib;
}

class ServerExportsTest : public ::testing::Test {
 protected:
  // Each test first checks the load and the four lookups, so test bodies call through the pointers
  // without their own null checks.
  void SetUp() override {
    ASSERT_NE(Lib().handle, nullptr) << LoadError();
    ASSERT_NE(Lib().reg, nullptr);
    ASSERT_NE(Lib().unreg, nullptr);
    ASSERT_NE(Lib().get, nullptr);
    ASSERT_NE(Lib().can_unload, nullptr);
  }
};

// A name the library does not export cannot be looked up, so a null result shows the symbol stays
// internal.
TEST_F(ServerExportsTest, OnlyTheFourEntryPointsLeaveTheLibrary) {
  // A global of the system inside: private to the library.
  EXPECT_EQ(Symbol(Lib().handle, "_ZN7trevalo6qv_VBEE"), nullptr);
  EXPECT_EQ(Symbol(Lib().handle, "_ZN7trevalo4host10FileSearch7ExecuteEv"), nullptr);
}

TEST_F(ServerExportsTest, RegistrationRecordsTheValuesAndRemovesThemAgain) {
  testing::TestEditor ed;
  // Points the variable named by kConfigHomeVariable at a folder inside the test editor's
  // directory. The last step relies on this, because registration writes below that folder.
  ScopedEnv config(testing::kConfigHomeVariable, ed.dir + "/config");
  using registry::Hive;
  const std::string addin_key = "Software\\Microsoft\\VBA\\VBE\\6.0\\Addins\\Trevalo.VBIDEAddIn";
  using Values = std::vector<std::pair<std::string, std::string>>;
  // Flattens a key into name/data pairs in the order registry::Values yields them, so the
  // comparisons below also check the order of the values.
  const auto values = [](Hive hive, const std::string& key) {
    Values out;
    for (const auto& [name, v] : registry::Values(hive, key)) out.emplace_back(name, v.data);
    return out;
  };

  ASSERT_EQ(Lib().reg(), TREVALO_S_OK);
  EXPECT_EQ(values(Hive::kCurrentUser, addin_key),
            (Values{{"FriendlyName", "Trevalo"},
                    {"Description",
                     "VBE機能拡張アドインです,コードウインドウの右クリックメニューから使用してください"},
                    {"LoadBehavior", "0"}}));
  // The ProgID and the class id point at each other. ProgID\CLSID holds kClassId as its default
  // value, and CLSID\{id}\ProgID names the ProgID back.
  EXPECT_EQ(values(Hive::kClassesRoot, "Trevalo.VBIDEAddIn\\CLSID"), (Values{{"", kClassId}}));
  EXPECT_EQ(values(Hive::kClassesRoot, std::string("CLSID\\") + kClassId + "\\ProgID"),
            (Values{{"", "Trevalo.VBIDEAddIn"}}));
  EXPECT_EQ(values(Hive::kClassesRoot, std::string("CLSID\\") + kClassId),
            (Values{{"", "VBE機能拡張COMアドイン"}}));

  // Unregistering leaves both keys without values. An empty vector means no value was read back.
  ASSERT_EQ(Lib().unreg(), TREVALO_S_OK);
  EXPECT_TRUE(values(Hive::kCurrentUser, addin_key).empty());
  EXPECT_TRUE(values(Hive::kClassesRoot, "Trevalo.VBIDEAddIn\\CLSID").empty());

  // A registry that cannot be written is reported, not taken for success.
  fs::remove_all(files::NativePath(ed.dir + "/config"));
  // A plain file where the config folder should be means no value can be written. Registration
  // must then return TREVALO_SELFREG_E_CLASS rather than TREVALO_S_OK.
  files::WriteAtomic(ed.dir + "/config", "a file where the folder should be");
  EXPECT_EQ(Lib().reg(), TREVALO_SELFREG_E_CLASS);
}

TEST_F(ServerExportsTest, ClassObjectsAreAddInsThatConnectToTheHostsEditor) {
  testing::TestEditor ed;
  fs::create_directory(ed.dir + "/tmp");
  ScopedEnv tmpdir("TMPDIR", ed.dir + "/tmp");
  ScopedEnv home("TREVALO_HOME", ed.dir);
  // The settings and the module give the run-all command something to change. Running it turns the
  // line "a = 1: b = 2" into two lines indented by four blanks.
  ed.WriteSettings({"chkOTsplit=True", "cboOTind_num=4", "key_Sub=C0Ninc1", "key_End Sub=Cdec1Ndec1"});
  ed.AddModule("Module1", {"Sub Main()", "a = 1: b = 2", "End Sub"});
  ed.Activate("Module1", 2);

  TrevaloAddIn addin{};
  // A class id other than the add-in's is refused, and the structure is left as it was. So `self`
  // keeps the null from the value-initialised TrevaloAddIn.
  EXPECT_EQ(Lib().get("{00000000-0000-0000-0000-000000000000}", &addin),
            TREVALO_CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(addin.self, nullptr);
  EXPECT_EQ(Lib().get(kClassId, nullptr), TREVALO_E_POINTER);
  // No object has been made yet, so unloading is allowed.
  EXPECT_EQ(Lib().can_unload(), TREVALO_S_OK);

  std::string lower = kClassId;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The lowered class id still matches, because letter case is ignored.
  ASSERT_EQ(Lib().get(lower.c_str(), &addin), TREVALO_S_OK);
  ASSERT_NE(addin.self, nullptr);
  // A live add-in object makes the library refuse unloading.
  EXPECT_EQ(Lib().can_unload(), TREVALO_S_FALSE);

  // A null application is refused with TREVALO_E_FAIL, so connecting again with the real editor
  // below is still possible.
  EXPECT_EQ(addin.OnConnection(addin.self, nullptr), TREVALO_E_FAIL);
  ASSERT_EQ(addin.OnConnection(addin.self, &ed.vbe), TREVALO_S_OK);
  CommandBarControls& bar = ed.vbe.CommandBars("Code Window").Controls();
  // After connecting, the first control of the "Code Window" bar is the add-in's menu, and it
  // holds 10 items.
  ASSERT_EQ(bar.Item(1).Caption(), "Trevalo");
  CommandBarControls& items = bar.Item(1).CommandBar().Controls();
  EXPECT_EQ(items.Count(), 10);
  // Runs the item 全て実行 from the submenu of the first top item, which splits and indents the
  // statement as the settings ask.
  items.Item(kTopItems[0].caption).CommandBar().Controls().Item("全て実行").Execute();
  EXPECT_EQ(ed.Lines("Module1"), (std::vector<std::string>{"Sub Main()", "    a = 1", "    b = 2", "End Sub"}));
  // The item アンドゥ brings back the three lines that were there before the run.
  items.Item("アンドゥ").Execute();
  EXPECT_EQ(ed.Lines("Module1"), (std::vector<std::string>{"Sub Main()", "a = 1: b = 2", "End Sub"}));

  ASSERT_EQ(addin.OnDisconnection(addin.self), TREVALO_S_OK);
  // Disconnecting takes the menu away, so the bar's first control is again the editor's own item.
  EXPECT_EQ(bar.Item(1).Caption(), "切り取り(&T)");
  addin.Release(addin.self);
  // After Release no object is alive, so unloading is allowed again.
  EXPECT_EQ(Lib().can_unload(), TREVALO_S_OK);
}

TEST_F(ServerExportsTest, LibraryCarriesItsVersionData) {
  // Searches the library's raw bytes for the exact NUL-separated key=value block, ended by two
  // NULs. Its strings are the kVersion, kFileDescription and kComment values of version.h.
  const std::string bytes = files::ReadBytes(TREVALO_ADDIN_LIBRARY);
  const std::string block = std::string("FileVersion=1.00.0034") + '\0' +
                            "ProductVersion=1.00.0034" + '\0' +
                            "FileDescription=MS－Office2000シリーズに対応したVBE機能拡張アドインです" + '\0' +
                            "Comments=VBE機能拡張COMアドイン" + '\0' + "Language=0411" + '\0' +
                            "OLESelfRegister=" + '\0' + '\0';
  EXPECT_NE(bytes.find(block), std::string::npos);
}

}  // namespace
}  // namespace trevalo
