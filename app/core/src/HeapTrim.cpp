#include "orvane/app/HeapTrim.h"

#include <malloc.h>

namespace orvane::app {

void HeapTrim::joinFreedBlocks() {
    ::mallopt(M_MXFAST, 0);
    ::mallopt(M_ARENA_MAX, 1);
}

void HeapTrim::settle() {
    if (owed_.exchange(false)) {
        if (release_ != nullptr) {
            release_();
        }
        ::malloc_trim(0);
    }
}

} // namespace orvane::app
