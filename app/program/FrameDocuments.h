#pragma once

#include <orvane/app/DocumentFrame.h>

namespace orvane::app {

// The documents are made before the frame (the document manager needs their
// templates first); until the frame exists they have nobody to ask.
class FrameDocuments : public DocumentFrame {
public:
    void setFrame(DocumentFrame* frame) { frame_ = frame; }

    void activateNoun(BaseNoun& noun, bool showInCombo) override {
        if (frame_ != nullptr) {
            frame_->activateNoun(noun, showInCombo);
        }
    }
    BaseNoun* activeNoun() override { return frame_ != nullptr ? frame_->activeNoun() : nullptr; }
    void setComboNoun(BaseNoun& noun, bool remember) override {
        if (frame_ != nullptr) {
            frame_->setComboNoun(noun, remember);
        }
    }
    void selectedNouns(NounVector& nouns) override {
        if (frame_ != nullptr) {
            frame_->selectedNouns(nouns);
        }
    }

private:
    DocumentFrame* frame_ = nullptr;
};

} // namespace orvane::app
