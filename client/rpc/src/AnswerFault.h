#pragma once

#include <string>

namespace orvane {

// Why an answer could not be read: the fault code and text the caller gets.
struct AnswerFault {
    int code = 0;
    std::string text;
};

} // namespace orvane
