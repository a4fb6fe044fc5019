// The entry points of the add-in's shared library: registration, the add-in
// objects for our class id, and the unload check. Nothing but these four
// leaves the library; the rest of the system inside it stays private.
#include "addin/server_exports.h"

#include <array>
#include <cstddef>
#include <exception>
#include <new>
#include <string_view>

#include "addin/addin.h"
#include "addin/registration.h"
#include "addin/version.h"

// On Windows a DLL exports what is marked so, and then nothing else.
#ifdef _WIN32
#define TREVALO_EXPORT __declspec(dllexport)
#else
#define TREVALO_EXPORT __attribute__((visibility("default")))
#endif

namespace trevalo {
namespace {

// The version data, kept in a section of its own so that it can be read
// from the file without loading it: "name=value" fields, each ended by NUL,
// the block by a second NUL. Language 0411 is Japanese.
struct VersionField {
  const char* name;
  const char* value;
};
constexpr VersionField kVersionFields[] = {
    {"FileVersion", kVersion},      {"ProductVersion", kVersion}, {"FileDescription", kFileDescription},
    {"Comments", kComment},         {"Language", "0411"},         {"OLESelfRegister", ""},
};

constexpr std::size_t Length(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

constexpr std::size_t VersionBlockSize() {
  std::size_t n = 1;
  for (const VersionField& f : kVersionFields) n += Length(f.name) + 1 + Length(f.value) + 1;
  return n;
}

constexpr std::array<char, VersionBlockSize()> MakeVersionBlock() {
  std::array<char, VersionBlockSize()> block{};
  std::size_t at = 0;
  for (const VersionField& f : kVersionFields) {
    for (const char* p = f.name; *p; ++p) block[at++] = *p;
    block[at++] = '=';
    for (const char* p = f.value; *p; ++p) block[at++] = *p;
    block[at++] = '\0';
  }
  block[at] = '\0';
  return block;
}

[[gnu::used, gnu::section(".trevalo_version")]] constexpr std::array<char, VersionBlockSize()>
    kVersionBlock = MakeVersionBlock();

bool SameClassId(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// Runs one call of the host on an add-in object; an error that ends the
// handler is the host's to report, as a result code.
template <typename F>
int32_t Guarded(F&& call) {
  try {
    call();
    return TREVALO_S_OK;
  } catch (const std::exception&) {
    return TREVALO_E_FAIL;
  }
}

int32_t Connect(void* self, void* application) {
  if (!self) return TREVALO_E_POINTER;
  return Guarded([&] {
    static_cast<VBIDEAddIn*>(self)->AddinInstance_OnConnection(static_cast<VBE*>(application));
  });
}

int32_t Disconnect(void* self) {
  if (!self) return TREVALO_E_POINTER;
  return Guarded([&] { static_cast<VBIDEAddIn*>(self)->AddinInstance_OnDisconnection(); });
}

void Release(void* self) { delete static_cast<VBIDEAddIn*>(self); }

int32_t Registration(bool (*step)()) {
  try {
    return step() ? TREVALO_S_OK : TREVALO_SELFREG_E_CLASS;
  } catch (const std::exception&) {
    return TREVALO_SELFREG_E_CLASS;
  }
}

}  // namespace
}  // namespace trevalo

extern "C" {

TREVALO_EXPORT int32_t DllRegisterServer(void) {
  return trevalo::Registration(trevalo::RegisterAddIn);
}

TREVALO_EXPORT int32_t DllUnregisterServer(void) {
  return trevalo::Registration(trevalo::UnregisterAddIn);
}

TREVALO_EXPORT int32_t DllGetClassObject(const char* class_id, TrevaloAddIn* object) {
  if (!class_id || !object) return TREVALO_E_POINTER;
  if (!trevalo::SameClassId(class_id, trevalo::kClassId)) return TREVALO_CLASS_E_CLASSNOTAVAILABLE;
  auto* addin = new (std::nothrow) trevalo::VBIDEAddIn();
  if (!addin) return TREVALO_E_OUTOFMEMORY;
  object->self = addin;
  object->OnConnection = trevalo::Connect;
  object->OnDisconnection = trevalo::Disconnect;
  object->Release = trevalo::Release;
  return TREVALO_S_OK;
}

TREVALO_EXPORT int32_t DllCanUnloadNow(void) {
  return trevalo::LiveAddInObjects() == 0 ? TREVALO_S_OK : TREVALO_S_FALSE;
}

}  // extern "C"
