#include "platform/threads.h"

#include <thread>
#include <vector>

#if defined(_WIN32) && defined(__GNUC__)
#include <cxxabi.h>

extern "C" void* __dso_handle;

namespace {

// The MinGW runtime keeps thread_local variables in storage that it frees
// when a thread ends, through a per-thread key callback; the destructors of
// those variables run through a second key. The callbacks run in the order
// their keys were made, and the storage's key is made at the first touch of
// any thread_local, before the first destructor is registered. So a worker
// thread's destructors ran on freed storage (a crash now and then as a
// `format -j` worker ended). Registering one destructor before any
// thread_local is touched makes the destructors' key first.
int g_nothing;
void DoNothing(void*) {}

__attribute__((constructor(101))) void DestructorsBeforeStorageIsFreed() {
  __cxxabiv1::__cxa_thread_atexit(&DoNothing, &g_nothing, &__dso_handle);
}

}  // namespace
#endif

namespace trevalo::threads {

void RunOnThreads(unsigned count, const std::function<void()>& work) {
  if (count <= 1) {
    work();
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (unsigned i = 0; i < count; ++i) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
}

}  // namespace trevalo::threads
