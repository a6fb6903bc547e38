#include "orvane/app/DMUI_COleDropTarget.h"

#include "orvane/app/DMUI_COleDataSource.h"
#include "orvane/app/DMUI_COvPersonDoc.h"

namespace orvane::app {
namespace {

// A payload padded with zero bytes (as a fixed-size block is) ends at its
// text.
std::string_view withoutPadding(std::string_view data) {
    while (!data.empty() && data.back() == '\0') {
        data.remove_suffix(1);
    }
    return data;
}

} // namespace

DMUI_COleDropTarget::DMUI_COleDropTarget(DMUI_COvPersonDoc& document, std::function<void()> beep)
    : document_(document), beep_(std::move(beep)) {}

DMUI_COleDropTarget::~DMUI_COleDropTarget() {
    clearDragged();
}

void DMUI_COleDropTarget::clearDragged() {
    BaseNoun::releaseAll(dragged_);
    read_ = false;
}

DropEffect DMUI_COleDropTarget::dragEnter(bool overCombo, bool controlDown) {
    clearDragged();
    if (!overCombo) {
        return DropEffect::none;
    }
    return controlDown ? DropEffect::copy : DropEffect::move;
}

DropEffect DMUI_COleDropTarget::dragOver(bool overCombo, std::optional<std::string_view> nounData) {
    if (!overCombo) {
        return DropEffect::none;
    }
    // Reading a damaged payload again on every move would only fail again.
    if (dragged_.empty() && !read_ && nounData) {
        read_ = true;
        loadDragged(*nounData, false, dragged_);
    }
    return dragged_.size() == 1 ? DropEffect::move : DropEffect::none;
}

bool DMUI_COleDropTarget::drop(bool overCombo, std::optional<std::string_view> nounData) {
    if (!overCombo) {
        return false;
    }
    if (!nounData || nounData->size() > kMaxDragPayloadBytes) {
        if (beep_) {
            beep_();
        }
        return false;
    }
    NounVector dropped;
    const bool taken = loadDragged(*nounData, true, dropped);
    BaseNoun::releaseAll(dropped);
    return taken;
}

bool DMUI_COleDropTarget::loadDragged(std::string_view data, bool activate, NounVector& into) {
    if (data.size() > kMaxDragPayloadBytes) {
        return false;
    }
    data = withoutPadding(data);
    // While the pointer only passes over, a damaged payload is not worth an
    // error message; the drop reports it.
    vestrel::BaseError* error = activate ? document_.load(data) : document_.loadNouns(data, false);
    if (error != nullptr) {
        return false;
    }
    for (BaseNoun* noun : document_.nouns()) {
        noun->addReference();
        into.push_back(noun);
    }
    return true;
}

} // namespace orvane::app
