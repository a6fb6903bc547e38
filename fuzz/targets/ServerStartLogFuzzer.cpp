// The data server's start logs as the main program reads them to tell the
// user why the server did not come up: their text is written by the
// launcher, the Java runtime and whatever else wrote into the user's state
// folder.
#include "orvane/app/ServerStartProblem.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string_view prefix : {"startup: ", "orvane-standin: "}) {
        if (const auto reason = orvane::app::findProblemLine(text, prefix)) {
            if (reason->size() > orvane::app::kProblemReasonLimit) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
