#pragma once

// Evolution's composer as the add-in's inspector of a new message: its
// subject and window title, and the events the add-in follows.

#include "EvolutionEdge.h"

#include <orvane/addin/Inspector.h>
#include <orvane/addin/InspectorEvents.h>
#include <orvane/addin/Item.h>
#include <orvane/addin/ItemEvents.h>

namespace orvane::addin::evolution {

class ComposerInspector final : public Inspector {
public:
    explicit ComposerInspector(void* composer);

    ItemPtr currentItem() override;
    // The window's title: the subject once one is typed.
    std::u16string caption() override;
    bool usesWordEditor() override { return false; }
    std::u16string wordDocumentName() override { return {}; }
    void advise(InspectorEvents* sink) override { sink_ = sink; }

    // What the composer tells, handed on to the add-in.
    void subjectChanged();
    void sent();
    void windowActive(bool active);
    void closed();

private:
    class Draft;
    std::string subject() const;

    void* composer_;
    std::shared_ptr<Draft> draft_;
    InspectorEvents* sink_ = nullptr;
};

} // namespace orvane::addin::evolution
