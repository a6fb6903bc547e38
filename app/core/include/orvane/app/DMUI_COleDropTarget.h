#pragma once

#include <functional>
#include <optional>
#include <orvane/model/BaseNoun.h>
#include <string_view>

namespace orvane::app {

class DMUI_COvPersonDoc;

enum class DropEffect { none, copy, move };

// Takes drags of nouns: over the recent-noun combo a drag of exactly one
// noun may be dropped, and dropping it makes it the active noun. A legend
// list takes no nouns, so over it a drag shows that it cannot be dropped.
// nounData is the drag's program format, or nullopt when it has none.
class DMUI_COleDropTarget {
public:
    DMUI_COleDropTarget(DMUI_COvPersonDoc& document, std::function<void()> beep);
    ~DMUI_COleDropTarget();
    DMUI_COleDropTarget(const DMUI_COleDropTarget&) = delete;
    DMUI_COleDropTarget& operator=(const DMUI_COleDropTarget&) = delete;

    // A new drag enters: over the combo copy while Ctrl is held, move
    // otherwise; over a list none.
    DropEffect dragEnter(bool overCombo, bool controlDown);
    // The first move over the combo reads the drag's nouns (once per drag).
    DropEffect dragOver(bool overCombo, std::optional<std::string_view> nounData);
    // True when the drop was taken. Data without the program's format
    // beeps; so does a payload above kMaxDragPayloadBytes.
    bool drop(bool overCombo, std::optional<std::string_view> nounData);

    // The nouns of the drag under way, one reference each of the target's.
    const NounVector& dragged() const { return dragged_; }

private:
    // Reads the nouns through the person document; with activate a single
    // noun becomes active. False when the data cannot be read.
    bool loadDragged(std::string_view data, bool activate, NounVector& into);
    void clearDragged();

    DMUI_COvPersonDoc& document_;
    std::function<void()> beep_;
    NounVector dragged_;
    bool read_ = false;
};

} // namespace orvane::app
