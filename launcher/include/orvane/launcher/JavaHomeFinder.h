#pragma once

#include <string>
#include <string_view>

namespace orvane::launcher {

// The versions that startup asks for: the lowest it accepts and the one it
// takes at once when it is installed (none when empty).
struct JavaVersions {
    std::u16string minimum = u"1.3.1";
    std::u16string preferred = u"1.3.1";
};

// Chooses a Java runtime among the installed versions as they are enumerated,
// one registry key after the other. The preferred version wins outright;
// otherwise the highest name at or above the minimum, compared as text with
// ASCII letters folded (so "1.10.0" is below "1.3.1"). The best name so far
// is kept from one key's search into the next.
class JavaHomeFinder {
public:
    explicit JavaHomeFinder(JavaVersions versions = {});

    // Looks at one installed version and its Java home. True when it was the
    // preferred version, which ends the search of the current key.
    bool consider(std::u16string_view version, std::u16string_view javaHome);

    // The chosen Java home; empty while none was chosen.
    const std::u16string& javaHome() const { return javaHome_; }

private:
    JavaVersions versions_;
    std::u16string javaHome_;
    std::u16string bestVersion_;
};

} // namespace orvane::launcher
