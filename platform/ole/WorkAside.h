// One thread of the process's own that does small jobs off their caller's clock, in the order
// given: freeing what nothing refers to any more, whose freeing costs time (a large block's
// unmapping, the close of a file whose close gives its blocks back). Where that thread cannot be
// had, a job runs on its caller, as it would without it.
#pragma once

#include <functional>

namespace ole {

// The thread is never stopped nor waited for: a job may be handed over by a destructor at exit,
// after any destructor of the thread's own would have run; jobs still queued then go with the
// process, which frees what they would have freed.
void runAside(std::function<void()> job);

} // namespace ole
