#pragma once

#include <cstddef>
#include <functional>

namespace orvane::platform::mapi::maildir {

// Runs work(i) for each i below count once, on the calling thread and on up
// to `helpers` more threads that take the next i as they finish one; it
// returns when every one is done. What one of them throws is thrown again
// here, after all have ended.
void runSideBySide(std::size_t count, unsigned helpers,
                   const std::function<void(std::size_t)>& work);

// The helper threads worth starting for count pieces of work on this
// machine: none for a few, never more than the processors beside this one.
unsigned helpersFor(std::size_t count);

} // namespace orvane::platform::mapi::maildir
