#pragma once

#include "vestrel/ReferenceCount.h"
#include "vestrel/ValueList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vestrel {

// How bad an error is. Implement marks "not implemented" and argument
// errors, which reporters treat as not significant.
using Severity = std::int32_t;
inline constexpr Severity kSeverityNone = 0;
inline constexpr Severity kSeverityInform = 1;
inline constexpr Severity kSeverityWarn = 2;
inline constexpr Severity kSeverityError = 3;
inline constexpr Severity kSeverityFatal = 4;
inline constexpr Severity kSeverityImplement = 5;

// The description of one failure: where it comes from (package and id), how
// bad it is, an English default text with "^name^" markers filled from the
// named parameters, and the cause it wraps. Operations that fail return a
// new error, null meaning success. A new error has already handed its one
// reference to the calling thread's release pool, so neither its creator
// nor its receiver releases it; whoever keeps it longer adds a reference.
class BaseError : public ReferenceCount {
public:
    // Severity 3, no parameters, empty default text, no cause, displayable.
    BaseError(std::u16string package, std::u16string id);
    // Empty package and id and severity 0, for errors filled in afterwards.
    BaseError();
    // Drops the reference to the cause.
    ~BaseError() override;

    virtual std::u16string getPackage() const;
    virtual void setPackage(std::u16string package);
    virtual std::u16string getId() const;
    virtual void setId(std::u16string id);
    virtual Severity getSeverity() const;
    virtual void setSeverity(Severity severity);
    // The texts before the markers are filled. The base error's message is
    // its default text and it has no solution.
    virtual std::u16string getRawMessage(std::u16string& solution) const;
    virtual std::u16string getRawMessageWithSolution() const;
    virtual void setDefaultText(std::u16string text);
    virtual bool isReported() const;
    virtual void setReported(bool reported);
    // The first error of the chain, from this one inwards, whose severity is
    // not Implement; this error when there is none.
    virtual BaseError* getSignificantError();
    virtual BaseError* getPreviousError() const;
    // Keeps a reference to the cause and takes over its displayable and
    // secondary flags; null only releases the old cause. A cause that is
    // this error or has it in its own chain is refused: nothing changes.
    virtual void setPreviousError(BaseError* cause);
    // package:id
    virtual std::u16string getCode() const;
    // The texts with the markers filled, in the solution as well.
    virtual std::u16string getMessage(std::u16string& solution) const;
    virtual std::u16string getMessageWithSolution() const;
    // Hands the error to the process's reporter unless it was reported
    // before. True when it is reported now or was already; false without a
    // reporter or when the reporter declines.
    virtual bool report();
    // The codes of the chain from this error inwards, joined by ";".
    virtual std::u16string getCodeTrail() const;
    virtual bool isDisplayable() const;
    virtual void setDisplayable(bool displayable);
    virtual bool isSecondaryFlag() const;
    virtual void setSecondaryFlag(bool secondary);

    ValueList& getParameters() { return parameters_; }
    const ValueList& getParameters() const { return parameters_; }
    // Sets a string parameter, replacing one of the same name.
    void addParameter(std::u16string_view name, std::u16string value);
    // True when every name is a parameter; true for no names.
    bool hasParameters(const std::vector<std::u16string>& names) const;
    void setParameters(const ValueList& parameters);
    // Replaces each "^name^" by the value text of that parameter, or by the
    // bare name when there is none; "^^" becomes "^". Inserted values are
    // never scanned again.
    void substituteParameters(std::u16string& text) const;

    const std::u16string& getDefaultText() const { return defaultText_; }

    BaseError(const BaseError&) = delete;
    BaseError& operator=(const BaseError&) = delete;

private:
    std::u16string package_;
    std::u16string id_;
    Severity severity_;
    ValueList parameters_;
    std::u16string defaultText_;
    BaseError* previous_ = nullptr;
    bool reported_ = false;
    bool displayable_ = true;
    bool secondary_ = true;
};

} // namespace vestrel
