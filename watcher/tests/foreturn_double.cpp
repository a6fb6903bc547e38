// Stands in for the focus switcher: notes that it ran, says it is idle and
// waits to be ended.

#include <cstdio>
#include <cstdlib>
#include <orvane/platform/runtime/ReadinessSignal.h>
#include <unistd.h>

int main() {
    if (const char* mark = std::getenv("ORVANE_TEST_FORETURN_MARK")) {
        if (FILE* file = std::fopen(mark, "a")) {
            std::fputs("started\n", file);
            std::fclose(file);
        }
    }
    orvane::platform::ReadinessSignal::ofProcess().signal();
    for (;;) {
        ::pause();
    }
}
