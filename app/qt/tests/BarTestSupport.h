#pragma once

// A frame's command side for the bar tests: it records the commands it is
// sent and answers the states the test sets.

#include "orvane/app/FrameCommands.h"

#include <QCursor>
#include <QImage>
#include <QTest>
#include <chrono>
#include <map>
#include <vector>
#include <vestrel/testing/Eventually.h>

namespace orvane::app::testing {

struct RecordingCommands : CommandTarget {
    void sendCommand(int command) override { sent.push_back(command); }
    CommandState commandState(int command) const override {
        auto it = states.find(command);
        return it == states.end() ? CommandState{} : it->second;
    }
    std::vector<int> sent;
    std::map<int, CommandState> states;
};

// Puts the mouse in the bottom-left corner, away from every bar the tests
// place, so that no window slides out because it appeared under the mouse.
inline void parkMouse() {
    QCursor::setPos(2, 765);
}

// Handles events until the condition holds; false when it still does not
// after five seconds.
template <typename Condition> bool eventually(Condition condition) {
    return vestrel::testing::eventually(condition, std::chrono::seconds(5),
                                        [] { QTest::qWait(10); });
}

// The rows of the image's column x that have the colour, top to bottom.
inline std::vector<int> rowsOfColour(const QImage& image, int x, int top, int bottom,
                                     QColor colour) {
    std::vector<int> rows;
    for (int y = top; y <= bottom; ++y) {
        if (image.pixelColor(x, y).rgb() == colour.rgb()) {
            rows.push_back(y);
        }
    }
    return rows;
}

} // namespace orvane::app::testing
