#pragma once

#include <string>

namespace orvane::app {

// One column of a legend pane.
struct DMUI_CColumnInfo {
    const std::u16string& getName() const { return name; }

    // The title, also the name of the registry value of its width; a single
    // space for every pane's icon column.
    std::u16string name;
    // The width entry: a percentage of the free width, or minus a fixed
    // width in pixels.
    int width = 0;
    // The sort direction a new sort by this column takes.
    int defaultDirection = -1;
    // The widest content the list measured, in pixels; 0 when nothing was.
    unsigned contentWidth = 0;
};

} // namespace orvane::app
