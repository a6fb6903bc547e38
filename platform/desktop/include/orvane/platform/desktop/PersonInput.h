#pragma once

// Whether a person pressed or let go of a key or a mouse button anywhere on
// the display, told only while asked: a view that announces nothing of its
// own changes only when a person acts on it (or its window comes to the
// front, which the desktop tells anyway).

namespace orvane::platform::desktop {

class PersonInput {
public:
    virtual ~PersonInput() = default;
    // Readable when input came while heard, or when the display is gone:
    // then call take.
    virtual int fd() const = 0;
    // Starts or stops hearing input.
    virtual void hear(bool on) = 0;
    // Takes what came since the last call: true when any input came.
    virtual bool take() = 0;
    // The display's connection ended: the descriptor stays readable.
    virtual bool ended() const = 0;
};

} // namespace orvane::platform::desktop
