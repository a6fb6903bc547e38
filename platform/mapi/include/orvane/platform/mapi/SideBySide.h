#pragma once

#include <cstddef>
#include <functional>

namespace orvane::platform::mapi {

// Runs work(i) for each i below count once, on the calling thread and on up
// to `helpers` more threads that take the next i as they finish one; it
// returns when every one is done. What one of them throws is thrown again
// here, after all have ended.
void runSideBySide(std::size_t count, unsigned helpers,
                   const std::function<void(std::size_t)>& work);

// The same, and then(i) on the calling thread for each i in order, as soon
// as work(i) has ended, while the helpers go on with the pieces after it.
// The caller does a piece itself only when no helper has taken it yet.
// When then(i) answers false, the pieces not begun are left undone and no
// later then() is called. What a work throws is thrown again here, after
// all have ended; no then() is called from the piece that threw on.
void runSideBySideInOrder(std::size_t count, unsigned helpers,
                          const std::function<void(std::size_t)>& work,
                          const std::function<bool(std::size_t)>& then);

// The helper threads worth starting for count pieces of work on this
// machine: none for a few, never more than the processors beside this one.
unsigned helpersFor(std::size_t count);

} // namespace orvane::platform::mapi
