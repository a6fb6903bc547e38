#pragma once

// Evolution's mail views (the main window's message list, a message in its
// own window) as the add-in's explorers: their selection and folder, and
// the events the add-in follows.

#include "EvolutionEdge.h"

#include <orvane/addin/Explorer.h>
#include <orvane/addin/ExplorerEvents.h>

namespace orvane::addin::evolution {

class MailReaderExplorer final : public Explorer {
public:
    explicit MailReaderExplorer(void* reader) : reader_(reader) {}

    // The folder's name; empty when the view shows no folder.
    std::u16string currentView() override;
    // Every selected message; a message outside the profiles' stores is a
    // null item, which the add-in reports as no single item.
    std::optional<std::vector<ItemPtr>> selection() override;
    void advise(ExplorerEvents* sink) override { sink_ = sink; }

    // What the view tells, handed on to the add-in.
    void selectionChanged();
    void windowActive(bool active);
    // The view is going away: the add-in lets it go, and it is never asked
    // again.
    void closed();

private:
    void* reader_;
    ExplorerEvents* sink_ = nullptr;
};

} // namespace orvane::addin::evolution
