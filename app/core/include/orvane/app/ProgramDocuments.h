#pragma once

#include "orvane/app/DMUI_CDocManager.h"
#include "orvane/app/DMUI_COvPersonDoc.h"
#include "orvane/app/DMUI_COvPersonTemplate.h"
#include "orvane/app/DMUI_COvProjectDoc.h"
#include "orvane/app/DMUI_COvProjectTemplate.h"
#include "orvane/app/DocumentFrame.h"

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

// The program's one project and one person document for its whole life,
// with their templates: the project's first, so that it takes the files of
// every other extension.
class ProgramDocuments {
public:
    void addTemplates(DMUI_CDocManager& manager) {
        manager.addTemplate(projectTemplate_);
        manager.addTemplate(personTemplate_);
    }
    // The frame the documents ask, once it exists; null when it is gone.
    void setFrame(DocumentFrame* frame) { frame_.setFrame(frame); }

    DMUI_COvProjectDoc& project() { return project_; }
    DMUI_COvPersonDoc& person() { return person_; }

private:
    FrameDocuments frame_;
    DMUI_COvProjectDoc project_{frame_};
    DMUI_COvPersonDoc person_{frame_};
    DMUI_COvProjectTemplate projectTemplate_{project_};
    DMUI_COvPersonTemplate personTemplate_{person_};
};

} // namespace orvane::app
