#pragma once

#include <vestrel/LocalizedError.h>

namespace orvane::app {

// The error that the main program's window code raises: package
// "com.vestrel.orvane.legend.windows", id "Error_" and the string number,
// the program's string of that number as its default text (empty when there
// is none), so an error-text file can replace or extend it.
class DMUI_CError : public vestrel::LocalizedError {
public:
    // The cause may be null; it is retained.
    explicit DMUI_CError(int stringId, vestrel::BaseError* cause = nullptr);
    ~DMUI_CError() override;

    // The solution shown when no error-text file gives one.
    void setDefaultSolution(std::u16string solution) { defaultSolution_ = std::move(solution); }
    std::u16string getRawMessage(std::u16string& solution) const override;
    std::u16string getRawMessageWithSolution() const override;

private:
    std::u16string defaultSolution_;
};

} // namespace orvane::app
