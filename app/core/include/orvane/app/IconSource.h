#pragma once

// The image list behind the icon cache: the desktop's icon for a file type,
// or one of the built-in pictures, appended at the end of the list so that
// the cache's indexes and the images stay in step.

#include <string_view>

namespace orvane::app {

enum class BuiltInIcon { mailMessage, person, project };

class IconSource {
public:
    virtual ~IconSource() = default;
    virtual void appendBuiltIn(BuiltInIcon icon) = 0;
    // The small icon of an ordinary file with the extension (empty for a
    // name without one); nothing on disk is touched. False when the desktop
    // has none, and then nothing is appended.
    virtual bool appendFileTypeIcon(std::u16string_view extension) = 0;
    virtual void clear() = 0;
};

} // namespace orvane::app
