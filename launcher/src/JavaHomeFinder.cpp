#include "orvane/launcher/JavaHomeFinder.h"

#include "orvane/launcher/FoldedCompare.h"

#include <utility>

namespace orvane::launcher {

JavaHomeFinder::JavaHomeFinder(JavaVersions versions) : versions_(std::move(versions)) {}

bool JavaHomeFinder::consider(std::u16string_view version, std::u16string_view javaHome) {
    const std::u16string_view preferred = versions_.preferred;
    if (!preferred.empty() && compareFolded(version, preferred) == 0) {
        javaHome_ = javaHome;
        return true;
    }
    if (compareFolded(version, std::u16string_view(versions_.minimum)) < 0) {
        return false;
    }
    if (!javaHome_.empty() && compareFolded(version, std::u16string_view(bestVersion_)) <= 0) {
        return false;
    }
    javaHome_ = javaHome;
    bestVersion_ = version;
    return false;
}

} // namespace orvane::launcher
