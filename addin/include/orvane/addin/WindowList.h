#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::addin {

// The desktop's top-level windows, where the add-in finds the word
// processor's window of an inspector.
struct TopLevelWindow {
    std::int32_t handle = 0;
    std::u16string title;
};
class WindowList {
public:
    virtual std::vector<TopLevelWindow> topLevelWindows(std::u16string_view className) = 0;

protected:
    ~WindowList() = default;
};

} // namespace orvane::addin
