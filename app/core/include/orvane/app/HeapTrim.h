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
    // Run once at the program's start, before any thread. A legend's rows
    // are made on a fetching thread and freed on the window's. The allocator
    // keeps small freed blocks apart for reuse, and giving back pages later
    // joins them into the heap's free end, which it then keeps whole: a big
    // legend gone would leave its rows' pages in the process. Small blocks
    // are joined as they are freed instead, so the free end shrinks as it
    // grows. And every thread shares the one heap: a thread that finds it
    // busy would otherwise get a heap of its own, whose free end the trim
    // never gives back (two legends' fetches side by side and the toolkit's
    // threads left some fifteen of them behind a big legend).
    static void joinFreedBlocks();
    // What the window's toolkit keeps of what the big legend drew (its fonts'
    // faces and glyphs, a script's font mapped for the rows of that script
    // alone): let go before the pages are given back, on the window's
    // thread. The toolkit loads again what the next painting needs.
    static void releaseCachesWith(void (*release)()) { release_ = release; }
    static void owe() { owed_ = true; }
    static bool owed() { return owed_.load(); }
    // Gives the free pages back when a list let go of its rows since.
    static void settle();

private:
    static inline std::atomic<bool> owed_{false};
    static inline void (*release_)() = nullptr;
};

} // namespace orvane::app
