#include "orvane/mailweir/MAPIFolder.h"

#include "CrawlInternals.h"
#include "orvane/mailweir/CrawlClock.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/MAPIMessageStore.h"
#include "orvane/mailweir/MailClientControl.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "orvane/mailweir/UnstoredMail.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <orvane/platform/mapi/IMAPITable.h>
#include <orvane/platform/mapi/IMsgStore.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/SideBySide.h>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vestrel/ReleasePool.h>
#include <vestrel/TextEncoding.h>

namespace orvane {

using namespace platform::mapi;

namespace {

constexpr int kReadAheadNiceness = 10;

void reportLesser(vestrel::BaseError* error) {
    if (error != nullptr && error->getSeverity() > vestrel::kSeverityNone) {
        error->report();
    }
}

} // namespace

MAPIFolder::MAPIFolder(MAPIMessageStore* store, std::u16string name, ULONG cbEntryId,
                       const BYTE* entryId, const MAPIFolder* parent)
    : store_(store), entryId_(entryId, entryId + cbEntryId),
      parentEntryIdHex_(parent != nullptr ? parent->getEntryIdHex() : std::u16string()),
      name_(std::move(name)), path_(parent != nullptr ? parent->getPath() + u"/" + name_ : name_),
      entryIdHex_(entryIdToHex(cbEntryId, entryId)) {}

MAPIFolder::~MAPIFolder() {
    close();
}

vestrel::BaseError* MAPIFolder::openContents(bool quiet) {
    if (store_->accountKind() == kWebMailAccount && crawlFlag) {
        showMailClientFolder(store_->getName(), name_);
    }
    quiet_ = quiet;
    latestTime_ = latestFolderTime();
    dropReadAhead();
    emailAddressSenders = mapiIdSenders = emailAddressRecipients = mapiIdRecipients = 0;
    HRESULT hr = S_OK;
    if (folder_ == nullptr) {
        ULONG type = 0;
        IMsgStore* store = store_->store();
        hr = store == nullptr ? MAPI_E_END_OF_SESSION
                              : store->OpenEntry(static_cast<ULONG>(entryId_.size()),
                                                 entryId_.data(), nullptr, MAPI_DEFERRED_ERRORS,
                                                 &type, reinterpret_cast<IUnknown**>(&folder_));
        if (FAILED(hr)) {
            folder_ = nullptr;
            return newMAPIError(hr, errBadMessageStoreEntry, path_);
        }
        if (FAILED(hr = folder_->GetContentsTable(MAPI_DEFERRED_ERRORS, &contents_))) {
            contents_ = nullptr;
            std::exchange(folder_, nullptr)->Release();
            return newMAPIError(hr, errBadTableContents, path_);
        }
    }
    SPropTagArray columns = contentsColumns();
    if (FAILED(hr = contents_->SetColumns(&columns, TBL_BATCH))) {
        return newMAPIError(hr, errBadMessageTableColumns, path_);
    }
    // A catch-up reads only what came after the stored time: the store
    // leaves older messages out without reading them.
    hr = quiet && sinceTime != vestrel::DateTime()
             ? restrictToIPMClassesAfter(contents_, localDateToFileTime(sinceTime))
             : restrictToIPMClasses(contents_);
    if (FAILED(hr)) {
        return newMAPIError(hr, cantRestrictTable, path_);
    }
    // Newest first by the time each message came into the store, which a
    // store knows without reading every message, so that the first batch
    // comes at once however large the folder.
    const SSortOrder key{PR_CREATION_TIME, TABLE_SORT_DESCEND};
    const SSortOrderSet order{1, 0, 0, &key};
    sortedNewestFirst_ = SUCCEEDED(contents_->SortTable(&order, TBL_BATCH));
    if (!sortedNewestFirst_) {
        outlookAgentLogger().warn(u"Unable to sort table in descending order");
    }
    if (FAILED(hr = contents_->GetRowCount(0, &remainingRows))) {
        remainingRows = 0;
        return newMAPIError(hr, errsBadRowCount, path_);
    }
    totalRows = remainingRows;
    return nullptr;
}

vestrel::BaseError* MAPIFolder::resumeContents() {
    const ULONG read = totalRows - remainingRows;
    if (vestrel::BaseError* error = openContents(quiet_)) {
        return error;
    }
    LONG sought = 0;
    if (read > 0 &&
        SUCCEEDED(contents_->SeekRow(BOOKMARK_BEGINNING, static_cast<LONG>(read), &sought))) {
        remainingRows -= std::min(remainingRows, static_cast<ULONG>(sought));
    }
    return nullptr;
}

vestrel::BaseError* MAPIFolder::readBatch(ULONG rows) {
    if (remainingRows == 0) {
        return nullptr;
    }
    if (contents_ == nullptr) {
        return newMAPIError(MAPI_E_INVALID_OBJECT, errBadMessageTableQuery, path_);
    }
    const ULONG wanted = std::min(rows, remainingRows);
    RowSetHolder set;
    std::vector<BatchRow> opened;
    HRESULT hr = S_OK;
    if (readAhead_) {
        hr = aheadResult_;
        *set.out() = std::exchange(aheadSet_, nullptr);
        opened = std::exchange(ahead_, {});
        readAhead_ = false;
    } else {
        hr = contents_->QueryRows(static_cast<LONG>(wanted), 0, set.out());
    }
    if (FAILED(hr)) {
        return newMAPIError(hr, errBadMessageTableQuery, path_);
    }
    if (set->cRows == 0) {
        outlookAgentLogger().warn(u"Returned zero results with rows remaining, aborting.");
        remainingRows = 0;
        return nullptr;
    }
    outlookAgentLogger().debugf(
        "%u Remaining Items in Folder %s. Query returned %u rows", remainingRows,
        vestrel::toNarrow(name_, vestrel::kEncodingUtf8).c_str(), set->cRows);
    std::vector<BatchRow> batch = timedRows(*set.get());
    for (std::size_t i = 0; i < batch.size() && i < opened.size(); ++i) {
        batch[i].builder = std::move(opened[i].builder);
        batch[i].openError = std::exchange(opened[i].openError, nullptr);
    }
    const bool reachedStored = batch.size() < set->cRows;
    // Opened once here, so that no two openings open it at once.
    MAPIManager* manager = nullptr;
    IAddrBook* book = nullptr;
    if (MAPIManager::getInstance(manager) == nullptr) {
        manager->getAddressBook(book);
    }
    // The crawl's next batch is read and opened while this one is handed
    // over: the batches come from the crawl's steps, one at a time.
    std::jthread reader;
    if (rows == kBatchRows && !reachedStored && remainingRows > set->cRows) {
        try {
            reader = std::jthread([this, next = std::min(kBatchRows, remainingRows - set->cRows)] {
                readAhead(next);
            });
        } catch (const std::system_error&) {
            // No thread to be had: the next batch is read when its step comes.
        }
    }
    vestrel::BaseError* rowTimeResult = nullptr;
    vestrel::BaseError* fatal = nullptr;
    openSideBySide(batch, [&](BatchRow& row) {
        rowTimeResult = row.timeError;
        if (row.timeError != nullptr) {
            reportLesser(row.timeError);
            return true;
        }
        vestrel::BaseError* error = stored(row);
        if (error != nullptr && error->getSeverity() >= vestrel::kSeverityFatal) {
            fatal = error;
            return false;
        }
        reportLesser(error);
        return true;
    });
    if (reader.joinable()) {
        reader.join();
    }
    if (fatal != nullptr) {
        return fatal;
    }
    if (reachedStored) {
        rowTimeResult = nullptr;
    }
    remainingRows = reachedStored ? 0 : remainingRows - std::min(remainingRows, set->cRows);
    if (remainingRows == 0) {
        // A read folder gives its table back; the next crawl opens it again.
        close();
    }
    return rowTimeResult;
}

void MAPIFolder::readAhead(ULONG rows) {
    // Behind the server's calls and the hand-over: reading ahead only has
    // to keep ahead of the crawl, and the threads it starts inherit this.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kReadAheadNiceness);
    // The times' errors are made again when the batch is handed over.
    vestrel::ReleasePool pool;
    try {
        aheadResult_ = contents_->QueryRows(static_cast<LONG>(rows), 0, &aheadSet_);
        if (SUCCEEDED(aheadResult_)) {
            ahead_ = timedRows(*aheadSet_);
            std::vector<std::size_t> openable;
            for (std::size_t i = 0; i < ahead_.size(); ++i) {
                ahead_[i].row = nullptr;
                if (std::exchange(ahead_[i].timeError, nullptr) == nullptr) {
                    openable.push_back(i);
                }
            }
            runSideBySide(openable.size(), helpersFor(openable.size()), [&](std::size_t k) {
                openRow(ahead_[openable[k]], aheadSet_->aRow[openable[k]]);
            });
        }
    } catch (const std::bad_alloc&) {
        aheadResult_ = MAPI_E_NOT_ENOUGH_MEMORY;
    }
    readAhead_ = true;
}

// The rows are read again from where the crawl stands when the folder
// opens again.
void MAPIFolder::dropReadAhead() {
    FreeProws(std::exchange(aheadSet_, nullptr));
    ahead_.clear();
    readAhead_ = false;
}

void MAPIFolder::openRow(BatchRow& row, const SRow& contentsRow) {
    row.builder = std::make_unique<MAPIMessage>(store_->accountKind());
    // What the opening leaves to be released is released on the thread that
    // made it; its answer is kept for the hand-over.
    vestrel::ReleasePool pool;
    row.openError = row.builder->openAhead(&contentsRow, folder_, entryIdHex_);
    if (row.openError != nullptr) {
        row.openError->addReference();
    }
}

MAPIFolder::BatchRow::BatchRow() = default;

MAPIFolder::BatchRow::BatchRow(BatchRow&& other) noexcept
    : row(other.row), created(other.created), timeError(other.timeError),
      builder(std::move(other.builder)), openError(std::exchange(other.openError, nullptr)) {}

MAPIFolder::BatchRow& MAPIFolder::BatchRow::operator=(BatchRow&& other) noexcept {
    if (this != &other) {
        if (openError != nullptr) {
            openError->dropReference();
        }
        row = other.row;
        created = other.created;
        timeError = other.timeError;
        builder = std::move(other.builder);
        openError = std::exchange(other.openError, nullptr);
    }
    return *this;
}

MAPIFolder::BatchRow::~BatchRow() {
    if (openError != nullptr) {
        openError->dropReference();
    }
}

std::vector<MAPIFolder::BatchRow> MAPIFolder::timedRows(const SRowSet& set) const {
    std::vector<BatchRow> batch;
    batch.reserve(set.cRows);
    for (ULONG i = 0; i < set.cRows; ++i) {
        BatchRow& row = batch.emplace_back();
        row.row = &set.aRow[i];
        const SPropValue& created = row.row->lpProps[kCreationTimeColumn];
        if (created.ulPropTag != PR_CREATION_TIME) {
            row.timeError = new MailweirError(errLimitedTrollCreationDate);
            continue;
        }
        if ((row.timeError = fileTimeToLocalDate(created.Value.ft, row.created)) != nullptr) {
            continue;
        }
        // What is not newer than the stored time was gathered before: the
        // folder ends here, and nothing of it is added again.
        if (quiet_ && sortedNewestFirst_ && sinceTime != vestrel::DateTime() &&
            !(sinceTime < row.created)) {
            batch.pop_back();
            break;
        }
    }
    return batch;
}

// Opening a message (reading it, building its nouns) needs nothing of the
// others, while handing it over must keep the batch's order on this thread:
// the messages not opened ahead are opened side by side, each handed over as
// soon as it and those before it are.
void MAPIFolder::openSideBySide(std::vector<BatchRow>& batch,
                                const std::function<bool(BatchRow&)>& handOver) {
    std::size_t unopened = 0;
    for (const BatchRow& row : batch) {
        unopened += row.builder == nullptr && row.timeError == nullptr ? 1 : 0;
    }
    runSideBySideInOrder(
        batch.size(), helpersFor(unopened),
        [&](std::size_t i) {
            BatchRow& row = batch[i];
            if (row.timeError == nullptr && row.builder == nullptr) {
                openRow(row, *row.row);
            }
        },
        [&](std::size_t i) {
            BatchRow& row = batch[i];
            // The opening's error goes to this thread's pool, as the
            // hand-over's would.
            if (row.openError != nullptr) {
                row.openError->autorelease();
            }
            const bool goOn = handOver(row);
            row.openError = nullptr;
            row.builder.reset();
            return goOn;
        });
}

// The built message handed over, and the folder's counts and newest time
// moved on past it.
vestrel::BaseError* MAPIFolder::stored(BatchRow& row) {
    MAPIMessage& builder = *row.builder;
    vestrel::BaseError* error = row.openError;
    if (error == nullptr) {
        error = builder.completeOpened();
    }
    if (error == nullptr) {
        error = committed(builder, row.created);
    }
    if (error != nullptr) {
        return error;
    }
    emailAddressSenders += builder.emailAddressSenders;
    mapiIdSenders += builder.mapiIdSenders;
    emailAddressRecipients += builder.emailAddressRecipients;
    mapiIdRecipients += builder.mapiIdRecipients;
    const vestrel::DateTime kept = latestTime_ < row.created ? latestTime_ : row.created;
    if (newestTime == vestrel::DateTime() || newestTime < kept) {
        newestTime = kept;
        newestChanged = true;
    }
    return nullptr;
}

vestrel::BaseError* MAPIFolder::committed(MAPIMessage& builder, const vestrel::DateTime& created) {
    const std::u16string url = builder.message()->getURL();
    vestrel::BaseError* error = builder.commit();
    if (error != nullptr) {
        UnstoredMail::instance().add(url, path_, created);
    } else {
        UnstoredMail::instance().remove(url);
    }
    return error;
}

vestrel::BaseError* MAPIFolder::sampleTime() {
    estimateMs = 0;
    sampledMsPerMessage = -1;
    if (totalRows == 0) {
        return nullptr;
    }
    // Seeking nowhere puts the folder in its order first, so that the
    // clock times the messages alone, not the store's listing.
    LONG sought = 0;
    if (contents_ != nullptr) {
        contents_->SeekRow(BOOKMARK_CURRENT, 0, &sought);
    }
    const ULONG before = remainingRows;
    const std::uint32_t start = tickCount();
    vestrel::BaseError* error = readBatch(kSampleRows);
    if (error == nullptr && before > remainingRows) {
        const double elapsed = static_cast<std::uint32_t>(tickCount() - start);
        sampledMsPerMessage = elapsed / (before - remainingRows);
        estimateMs = static_cast<std::int64_t>(sampledMsPerMessage * remainingRows);
    }
    return error;
}

bool MAPIFolder::hasMoreMessages() const {
    return contents_ != nullptr && folder_ != nullptr && remainingRows > 0;
}

void MAPIFolder::close() {
    dropReadAhead();
    if (contents_ != nullptr) {
        std::exchange(contents_, nullptr)->Release();
    }
    if (folder_ != nullptr) {
        std::exchange(folder_, nullptr)->Release();
    }
}

FolderRecord MAPIFolder::makeRecord() const {
    FolderRecord record;
    record.path = path_;
    record.name = name_;
    record.entryIdHex = entryIdHex_;
    return record;
}

// Message classes -------------------------------------------------------

namespace {

// Mail-like classes ("IPM..." and their reports "REPORT.IPM..."), and with
// after set, only messages that came into the store later.
HRESULT restrictClasses(IMAPITable* table, const FILETIME* after) {
    static char kIpm[] = "IPM";
    static char kReport[] = "REPORT.IPM";
    SPropValue ipm{};
    ipm.ulPropTag = PR_MESSAGE_CLASS_A;
    ipm.Value.lpszA = kIpm;
    SPropValue report{};
    report.ulPropTag = PR_MESSAGE_CLASS_A;
    report.Value.lpszA = kReport;
    SRestriction either[2]{};
    either[0].rt = RES_CONTENT;
    either[0].res.resContent = {FL_PREFIX, PR_MESSAGE_CLASS_A, &ipm};
    either[1].rt = RES_CONTENT;
    either[1].res.resContent = {FL_PREFIX, PR_MESSAGE_CLASS_A, &report};
    SRestriction classes{};
    classes.rt = RES_OR;
    classes.res.resOr = {2, either};
    if (after == nullptr) {
        return table->Restrict(&classes, TBL_BATCH);
    }
    SPropValue since{};
    since.ulPropTag = PR_CREATION_TIME;
    since.Value.ft = *after;
    // The time first: an older message is left out before its class is asked.
    SRestriction both[2]{};
    both[0].rt = RES_PROPERTY;
    both[0].res.resProperty = {RELOP_GT, PR_CREATION_TIME, &since};
    both[1] = classes;
    SRestriction restriction{};
    restriction.rt = RES_AND;
    restriction.res.resAnd = {2, both};
    return table->Restrict(&restriction, TBL_BATCH);
}

} // namespace

HRESULT restrictToIPMClasses(IMAPITable* table) {
    return restrictClasses(table, nullptr);
}

HRESULT restrictToIPMClassesAfter(IMAPITable* table, const FILETIME& after) {
    return restrictClasses(table, &after);
}

bool isIPMClass(std::u16string_view messageClass) {
    if (messageClass.size() < 3) {
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        char16_t c = messageClass[i];
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
        if (c != u"ipm"[i]) {
            return false;
        }
    }
    return true;
}

} // namespace orvane
