#pragma once

// One mail folder of a message store, its contents read newest first in
// batches that become nouns.

#include <cstdint>
#include <functional>
#include <memory>
#include <orvane/platform/mapi/IMAPIFolder.h>
#include <orvane/platform/mapi/IMAPITable.h>
#include <orvane/platform/mapi/MapiTypes.h>
#include <orvane/server/FolderRecord.h>
#include <string>
#include <string_view>
#include <vector>
#include <vestrel/BaseError.h>
#include <vestrel/DateTime.h>

namespace orvane {

class MAPIMessage;
class MAPIMessageStore;

class MAPIFolder {
public:
    // Rows of a batch; a sampling batch is smaller.
    static constexpr platform::mapi::ULONG kBatchRows = 100;
    static constexpr platform::mapi::ULONG kSampleRows = 5;

    MAPIFolder(MAPIMessageStore* store, std::u16string name, platform::mapi::ULONG cbEntryId,
               const platform::mapi::BYTE* entryId, const MAPIFolder* parent);
    ~MAPIFolder();
    MAPIFolder(const MAPIFolder&) = delete;
    MAPIFolder& operator=(const MAPIFolder&) = delete;

    vestrel::BaseError* openContents(bool quiet);
    // Opens a folder closed after its first rows again, past the rows read.
    vestrel::BaseError* resumeContents();
    vestrel::BaseError* readBatch(platform::mapi::ULONG rows);
    vestrel::BaseError* addMoreMessages() { return readBatch(kBatchRows); }
    vestrel::BaseError* sampleTime();
    bool hasMoreMessages() const;
    void close();
    FolderRecord makeRecord() const;

    const std::u16string& getName() const { return name_; }
    const std::u16string& getPath() const { return path_; }
    const std::u16string& getEntryIdHex() const { return entryIdHex_; }
    const std::u16string& getParentEntryIdHex() const { return parentEntryIdHex_; }
    const std::vector<platform::mapi::BYTE>& entryId() const { return entryId_; }
    MAPIMessageStore* store() const { return store_; }

    // Crawl state, kept across sessions.
    bool crawlFlag = false;
    vestrel::DateTime sinceTime;
    vestrel::DateTime newestTime;
    bool newestChanged = false;
    // The current crawl could not read the folder to its end (it vanished or its
    // table kept failing): its time stamp stays, so the next crawl gathers it again.
    bool notGathered = false;
    platform::mapi::ULONG remainingRows = 0;
    platform::mapi::ULONG totalRows = 0;
    std::int64_t estimateMs = 0;
    // Milliseconds a sampled message took; negative when no message was.
    double sampledMsPerMessage = -1;
    // Senders and recipients of the current pass, found by e-mail address
    // and by entry identifier.
    std::int32_t emailAddressSenders = 0;
    std::int32_t mapiIdSenders = 0;
    std::int32_t emailAddressRecipients = 0;
    std::int32_t mapiIdRecipients = 0;

private:
    // A row of a batch, its time, and its message opened ahead.
    // An opening's error is the row's until the row is handed over.
    struct BatchRow {
        BatchRow();
        BatchRow(BatchRow&& other) noexcept;
        BatchRow& operator=(BatchRow&& other) noexcept;
        ~BatchRow();
        const platform::mapi::SRow* row = nullptr;
        vestrel::DateTime created;
        vestrel::BaseError* timeError = nullptr;
        std::unique_ptr<MAPIMessage> builder;
        vestrel::BaseError* openError = nullptr;
    };
    // The batch's rows with their times, up to the first one gathered before.
    std::vector<BatchRow> timedRows(const platform::mapi::SRowSet& set) const;
    // handOver(row) for each row in order, on this thread, with its message
    // opened; false stops the batch there.
    void openSideBySide(std::vector<BatchRow>& batch,
                        const std::function<bool(BatchRow&)>& handOver);
    void openRow(BatchRow& row, const platform::mapi::SRow& contentsRow);
    vestrel::BaseError* stored(BatchRow& row);
    // The crawl's next batch of the contents, read and opened on other
    // threads while this thread hands over the batch before it.
    void readAhead(platform::mapi::ULONG rows);
    void dropReadAhead();
    // Hands the built message to the server; one it cannot store waits in
    // the unstored mail for the next new-mail sync.
    vestrel::BaseError* committed(MAPIMessage& builder, const vestrel::DateTime& created);

    MAPIMessageStore* store_;
    std::vector<platform::mapi::BYTE> entryId_;
    std::u16string parentEntryIdHex_;
    std::u16string name_;
    std::u16string path_;
    std::u16string entryIdHex_;
    bool quiet_ = false;
    // The latest time newestTime may take from what this opening reads.
    vestrel::DateTime latestTime_;
    // The quiet early stop relies on the newest-first order.
    bool sortedNewestFirst_ = false;
    platform::mapi::IMAPITable* contents_ = nullptr;
    bool readAhead_ = false;
    platform::mapi::HRESULT aheadResult_ = 0;
    platform::mapi::SRowSet* aheadSet_ = nullptr;
    std::vector<BatchRow> ahead_;
    platform::mapi::IMAPIFolder* folder_ = nullptr;
};

// Keeps mail-like classes ("IPM..." and their reports "REPORT.IPM...").
platform::mapi::HRESULT restrictToIPMClasses(platform::mapi::IMAPITable* table);
// The same, of messages that came into the store after the given time.
platform::mapi::HRESULT restrictToIPMClassesAfter(platform::mapi::IMAPITable* table,
                                                  const platform::mapi::FILETIME& after);
bool isIPMClass(std::u16string_view messageClass);

} // namespace orvane
