#pragma once

// Evolution's contact and contact list editors as the add-in's inspectors:
// the contact they show (saved or new), their window's title, and the
// events the add-in follows.

#include "ContactEdge.h"
#include "EvolutionContact.h"

#include <orvane/addin/Inspector.h>
#include <orvane/addin/InspectorEvents.h>

namespace orvane::addin::evolution {

class ContactEditorInspector final : public Inspector {
public:
    // Reads the editor: only ever when Evolution's side hands it over.
    explicit ContactEditorInspector(void* editor);

    // Null when the contact's names could not be held by a record.
    ItemPtr currentItem() override;
    std::u16string caption() override { return caption_; }
    bool usesWordEditor() override { return false; }
    std::u16string wordDocumentName() override { return {}; }
    void advise(InspectorEvents* sink) override { sink_ = sink; }

    // What the editor tells, handed on to the add-in. Edited: read again,
    // each followed property that changed told.
    void edited();
    void saved();
    void windowActive(bool active);
    void closed();

private:
    void read();

    void* editor_;
    ContactValues values_;
    std::u16string caption_;
    std::shared_ptr<EvolutionContact> contact_;
    InspectorEvents* sink_ = nullptr;
};

} // namespace orvane::addin::evolution
