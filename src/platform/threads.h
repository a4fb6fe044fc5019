// Worker threads. Every thread the program starts goes through here, so the
// one runtime fault below is dealt with in one place.
#pragma once

#include <functional>

namespace trevalo::threads {

// Runs `work` on `count` threads at once (on this thread alone when `count`
// is 0 or 1) and returns when every one of them has returned.
void RunOnThreads(unsigned count, const std::function<void()>& work);

}  // namespace trevalo::threads
