#include "orvane/mailweir/FolderIterator.h"

#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/MAPIMessageStore.h"
#include "orvane/mailweir/MAPIStoreList.h"
#include "orvane/mailweir/MailweirError.h"

#include <cstddef>

namespace orvane {

using namespace platform::mapi;

namespace {

// The iterator's own two errors.
constexpr CrawlerErrorDefinition errMustResetIterator{
    u"errMustResetIterator", u"Unable to get folders from Outlook.", vestrel::kSeverityImplement};
constexpr CrawlerErrorDefinition errNoMoreFolder{
    u"errNoMoreFolder", u"No more message stores found in Outlook.", vestrel::kSeverityImplement};

} // namespace

vestrel::BaseError* FolderIterator::reset() {
    folders_.clear();
    for (MAPIMessageStore* store : manager_->stores().openStores()) {
        for (MAPIFolder* folder : store->folders().folders()) {
            if (folder->crawlFlag) {
                folders_.push_back(folder);
            }
        }
    }
    count_ = static_cast<int>(folders_.size());
    index_ = 0;
    return nullptr;
}

bool FolderIterator::hasMore() const {
    const bool more = index_ < static_cast<int>(folders_.size());
    if (!more) {
        outlookAgentLogger().debugf("-- %d emails Processed --", emailCount);
    }
    return more;
}

vestrel::BaseError* FolderIterator::next(MAPIFolder*& folder) {
    if (index_ == -1) {
        folder = nullptr;
        return new MailweirError(errMustResetIterator);
    }
    if (index_ < static_cast<int>(folders_.size())) {
        folder = folders_[static_cast<std::size_t>(index_++)];
        return nullptr;
    }
    return new MailweirError(errNoMoreFolder);
}

} // namespace orvane
