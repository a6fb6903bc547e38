#pragma once

// The heap's free pages given back to the system after a big legend went.
// A list of many thousand rows leaves its items' many small blocks freed
// amid the heap, where the allocator keeps them unless asked; asking walks
// the whole heap and takes a few hundred milliseconds. So the list that let
// go of them only notes the debt, and the legend flow settles it once the
// next legend is complete and on screen, not before its first rows.

#include <atomic>

namespace orvane::app {

class HeapTrim {
public:
    // Run once at the program's start. A legend's rows are made on the
    // fetching threads, in their own arenas of the heap, and freed on the
    // window's. The allocator keeps small freed blocks apart for reuse, and
    // giving back pages later joins them into the free end of each such
    // arena, which it then keeps whole: a big legend gone would leave its
    // rows' pages in the process. Small blocks are joined as they are freed
    // instead, so the free end shrinks as it grows.
    static void joinFreedBlocks();
    static void owe() { owed_ = true; }
    static bool owed() { return owed_.load(); }
    // Gives the free pages back when a list let go of its rows since.
    static void settle();

private:
    static inline std::atomic<bool> owed_{false};
};

} // namespace orvane::app
