#pragma once

// The messages of a folder the crawler knows, as the mail agent lists them:
// how many of mail classes there are, and the URL of each.

#include <orvane/platform/mapi/IMAPITable.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <string>
#include <string_view>
#include <vector>
#include <vestrel/BaseError.h>

namespace orvane {

class FolderItems {
public:
    // Rows asked of the contents table at a time.
    static constexpr platform::mapi::ULONG kBatch = 100;

    // Opens the folder with this entry identifier among the stores' folders,
    // its contents restricted to mail classes. An unknown folder's error
    // names the caller; the others name the folder.
    vestrel::BaseError* open(const std::vector<platform::mapi::BYTE>& folderEntryId,
                             std::u16string_view caller);

    // The rows counted when the folder was opened.
    platform::mapi::ULONG count() const { return count_; }

    // One slot per counted row, in table order: the message URL, made from
    // the long-term identifier the table gives or else the message itself,
    // or empty where neither gives one or the row lacks its identifier.
    vestrel::BaseError* messageUrls(std::vector<std::u16string>& urls);

private:
    platform::mapi::MapiRef<platform::mapi::IUnknown> folder_;
    platform::mapi::MapiRef<platform::mapi::IMAPITable> table_;
    platform::mapi::ULONG count_ = 0;
    std::u16string path_;
};

} // namespace orvane
