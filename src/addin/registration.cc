// Registration values of the add-in.
#include "addin/registration.h"

#include <string>

#include "platform/files.h"
#include "platform/registry.h"

namespace trevalo {

namespace {
// The add-in's key under the per-user add-ins path, e.g. kAddInsKey + "\\" + "Trevalo.VBIDEAddIn".
std::string AddInKey() { return std::string(kAddInsKey) + "\\" + kProgId; }
std::string ProgIdKey() { return kProgId; }
std::string ClassKey() { return std::string("CLSID\\") + kClassId; }
}  // namespace

// Writes eight values across three hives; since &= does not short-circuit, every write is tried
// even after one fails, and the result is true only if all succeeded.
bool RegisterAddIn() {
  using registry::Hive;
  using registry::Value;
  bool ok = true;
  // The ProgID and class id keys point at each other, in the pattern CLSID-to-ProgID lookups use.
  ok &= registry::Set(Hive::kClassesRoot, ProgIdKey(), "", Value{registry::kRegSz, kProgId});
  ok &= registry::Set(Hive::kClassesRoot, ProgIdKey() + "\\CLSID", "",
                      Value{registry::kRegSz, kClassId});
  ok &= registry::Set(Hive::kClassesRoot, ClassKey(), "",
                      Value{registry::kRegSz, kTypeLibDescription});
  ok &= registry::Set(Hive::kClassesRoot, ClassKey() + "\\ProgID", "",
                      Value{registry::kRegSz, kProgId});
  ok &= registry::Set(Hive::kCurrentUser, AddInKey(), "FriendlyName",
                      Value{registry::kRegSz, kAddInDisplayName});
  ok &= registry::Set(Hive::kCurrentUser, AddInKey(), "Description",
                      Value{registry::kRegSz, kAddInDescription});
  // The DWORD is passed as its decimal text, here "0".
  ok &= registry::Set(Hive::kCurrentUser, AddInKey(), "LoadBehavior",
                      Value{registry::kRegDword, std::to_string(kLoadBehavior)});
  ok &= registry::Set(Hive::kLocalMachine, registry::kAppPathsKey, "",
                      Value{registry::kRegSz, files::ProgramFolder() + "/trevalo.DLL"});
  return ok;
}

// Subkeys are deleted before their parents, so each key is empty when it is removed; as in
// registration, every deletion is attempted regardless of earlier failures.
bool UnregisterAddIn() {
  using registry::Hive;
  bool ok = true;
  ok &= registry::DeleteKey(Hive::kCurrentUser, AddInKey());
  ok &= registry::DeleteKey(Hive::kClassesRoot, ProgIdKey() + "\\CLSID");
  ok &= registry::DeleteKey(Hive::kClassesRoot, ProgIdKey());
  ok &= registry::DeleteKey(Hive::kClassesRoot, ClassKey() + "\\ProgID");
  ok &= registry::DeleteKey(Hive::kClassesRoot, ClassKey());
  ok &= registry::DeleteKey(Hive::kLocalMachine, registry::kAppPathsKey);
  return ok;
}

}  // namespace trevalo
