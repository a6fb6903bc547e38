#pragma once

// A frame's command side for the bar tests: it records the commands it is
// sent and answers the states the test sets.

#include "orvane/app/FrameCommands.h"

#include <QImage>
#include <map>
#include <vector>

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
