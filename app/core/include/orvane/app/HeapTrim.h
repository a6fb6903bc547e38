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
    static void owe() { owed_ = true; }
    static bool owed() { return owed_.load(); }
    // Gives the free pages back when a list let go of its rows since.
    static void settle();

private:
    static inline std::atomic<bool> owed_{false};
};

} // namespace orvane::app
