#pragma once

// Evolution's event editor as the add-in's inspector of an appointment or
// meeting: the event it shows (new or saved), its window's caption, and the
// events the add-in follows.

#include "CompEditorEdge.h"
#include "EvolutionAppointment.h"

#include <orvane/addin/Inspector.h>
#include <orvane/addin/InspectorEvents.h>

namespace orvane::addin::evolution {

class CompEditorInspector final : public Inspector {
public:
    explicit CompEditorInspector(void* editor);

    // The event as the editor shows it now; null when it names no item.
    ItemPtr currentItem() override;
    // The summary once one is typed, else the window's title.
    std::u16string caption() override;
    bool usesWordEditor() override { return false; }
    std::u16string wordDocumentName() override { return {}; }
    void advise(InspectorEvents* sink) override { sink_ = sink; }

    // What the editor tells, handed on to the add-in.
    void summaryChanged();
    void saved();
    void sent();
    void windowActive(bool active);
    void closed();
    // An attachment of the event opened or saved from its attachments page.
    void attachmentRead(const std::string& fileName, const std::string& displayName);

private:
    class Event;
    AppointmentValues values(std::string* title = nullptr) const;

    void* editor_;
    std::shared_ptr<Event> event_;
    InspectorEvents* sink_ = nullptr;
};

} // namespace orvane::addin::evolution
