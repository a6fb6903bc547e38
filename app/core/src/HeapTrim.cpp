#include "orvane/app/HeapTrim.h"

#include <malloc.h>

namespace orvane::app {

void HeapTrim::joinFreedBlocks() {
    ::mallopt(M_MXFAST, 0);
}

void HeapTrim::settle() {
    if (owed_.exchange(false)) {
        ::malloc_trim(0);
    }
}

} // namespace orvane::app
