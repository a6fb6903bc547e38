#pragma once

#include "Engine.h"

#include <filesystem>
#include <memory>
#include <string>

namespace orvane::platform::shell {
class InotifyReader;
}

namespace orvane::platform::mapi::maildir {

class StoreState;

// One Maildir++ folder tree as a message store.
std::shared_ptr<engine::StoreBackend> openMaildirStore(std::shared_ptr<StoreState> state);
// lookFolder keeps what each folder was like when last listed for a crawl,
// so that a catch-up passes over the folders that did not change; empty,
// every folder is listed.
std::shared_ptr<StoreState> makeStoreState(const std::string& displayName,
                                           const std::filesystem::path& root, bool isDefault,
                                           const std::filesystem::path& lookFolder = {});
Bytes storeEntryIdOf(const StoreState& state);
// The reader of the store's folder changes once a sink is advised, null
// before. For tests to bring in what the kernel sends only under load; use
// it only while the watching thread is held in a sink.
platform::shell::InotifyReader* watchReaderOf(StoreState& state);

// Maildir++ folder names: IMAP's modified UTF-7 ("&AOQ-") decoded to
// UTF-8; a name that is not valid modified UTF-7 is taken as it stands.
std::string decodeFolderName(const std::string& name);

} // namespace orvane::platform::mapi::maildir
