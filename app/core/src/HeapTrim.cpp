#include "orvane/app/HeapTrim.h"

#include <malloc.h>

namespace orvane::app {

void HeapTrim::joinFreedBlocks() {
    ::mallopt(M_MXFAST, 0);
    // The fetching threads' arenas keep their free end up to this much: the
    // threshold the allocator raises on its own as big blocks (a part's
    // answer) are freed would leave each arena's free end held whole once
    // a big legend went, and giving pages back does not reach it there.
    ::mallopt(M_TRIM_THRESHOLD, kFreeEndKept);
}

void HeapTrim::settle() {
    if (owed_.exchange(false)) {
        ::malloc_trim(0);
    }
}

} // namespace orvane::app
