// The four entry points of the add-in's shared library, as plain C functions,
// so that a host loads the add-in the way an in-process server is loaded.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Result codes, with the values an in-process server returns.
#define TREVALO_S_OK ((int32_t)0)
#define TREVALO_S_FALSE ((int32_t)1)
#define TREVALO_E_POINTER ((int32_t)0x80004003u)
#define TREVALO_E_FAIL ((int32_t)0x80004005u)
#define TREVALO_E_OUTOFMEMORY ((int32_t)0x8007000Eu)
#define TREVALO_CLASS_E_CLASSNOTAVAILABLE ((int32_t)0x80040111u)
#define TREVALO_SELFREG_E_CLASS ((int32_t)0x80040201u)

// One add-in object as DllGetClassObject hands it out. Every call runs the
// library's own code on the object; an error that ends a handler comes back
// as TREVALO_E_FAIL, never as an exception across the boundary.
typedef struct TrevaloAddIn {
  void* self;  // the add-in object (a trevalo::VBIDEAddIn of the library)
  // `application` is the editor, a trevalo::VBE*; the other arguments of the
  // connection calls are not used by the add-in and are not passed.
  int32_t (*OnConnection)(void* self, void* application);
  int32_t (*OnDisconnection)(void* self);
  // Destroys the object; `self` is invalid afterwards.
  void (*Release)(void* self);
} TrevaloAddIn;

// Records the add-in's registration values / removes them. TREVALO_S_OK, or
// TREVALO_SELFREG_E_CLASS when a value could not be written or removed.
int32_t DllRegisterServer(void);
int32_t DllUnregisterServer(void);

// Makes a new add-in object when `class_id` is the add-in's class id (braces
// included, letter case ignored) and fills `*object` with it; the caller
// releases it through object->Release. TREVALO_CLASS_E_CLASSNOTAVAILABLE for
// any other class id (then *object is left alone), TREVALO_E_POINTER for a
// null argument, TREVALO_E_OUTOFMEMORY when the object cannot be made.
int32_t DllGetClassObject(const char* class_id, TrevaloAddIn* object);

// TREVALO_S_OK when no add-in object made by the library is alive, so that
// the library may be unloaded; TREVALO_S_FALSE otherwise.
int32_t DllCanUnloadNow(void);

#ifdef __cplusplus
}
#endif
