#pragma once

namespace vestrel {

class BaseError;

// Shows or logs errors for the host program; one per deliverable. It may be
// called from several threads, so subclasses must be safe for that.
class BaseErrorReporter {
public:
    virtual ~BaseErrorReporter() = default;
    // Marks the error reported; returns true.
    virtual bool report(BaseError* error);
};

// The deliverable's reporter; null (the start value) reports nothing. The
// caller keeps ownership, and a replaced reporter is not freed.
void setErrorReporter(BaseErrorReporter* reporter);
BaseErrorReporter* getErrorReporter();

} // namespace vestrel
