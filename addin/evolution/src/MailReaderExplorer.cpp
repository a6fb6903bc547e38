#include "MailReaderExplorer.h"

#include "EvolutionMessage.h"
#include "RecordText.h"
#include "WindowActivation.h"

#include <orvane/platform/mapi/maildir/ProfileSettings.h>
#include <vestrel/TextEncoding.h>

namespace orvane::addin::evolution {

namespace maildir = platform::mapi::maildir;

namespace {

// The state of the view, freed whatever happens.
struct ReaderState : OrvaneReaderState {
    explicit ReaderState(void* reader) : OrvaneReaderState{} { orvane_reader_read(reader, this); }
    ~ReaderState() { orvane_reader_state_clear(this); }
    ReaderState(const ReaderState&) = delete;
    ReaderState& operator=(const ReaderState&) = delete;
};

} // namespace

std::u16string MailReaderExplorer::currentView() {
    if (reader_ == nullptr) {
        return {};
    }
    const ReaderState state(reader_);
    return vestrel::fromNarrow(textOf(state.viewName), vestrel::kEncodingUtf8);
}

std::optional<std::vector<ItemPtr>> MailReaderExplorer::selection() {
    if (reader_ == nullptr) {
        return std::nullopt;
    }
    const ReaderState state(reader_);
    if (state.viewName == nullptr) {
        return std::nullopt;
    }
    // Only a single message is ever read: several make no single item.
    std::vector<ItemPtr> items(state.selected);
    if (state.selected == 1 && state.storePath != nullptr) {
        const MessageValues values{textOf(state.storePath), textOf(state.messageFile),
                                   textOf(state.subject)};
        items.front() = EvolutionMessage::of(
            values, maildir::readProfileSettings(maildir::profileSettingsFile()));
    }
    return items;
}

void MailReaderExplorer::selectionChanged() {
    if (sink_ != nullptr) {
        sink_->selectionChange();
    }
}

void MailReaderExplorer::windowActive(bool active) {
    tellActivation(sink_, active);
}

void MailReaderExplorer::closed() {
    reader_ = nullptr;
    if (sink_ != nullptr) {
        sink_->close();
    }
}

} // namespace orvane::addin::evolution
