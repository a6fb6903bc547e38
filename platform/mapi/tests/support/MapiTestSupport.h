#pragma once

// Helpers for tests of the mail-store layer: owners for what calls hand
// out, short reads of property values, folder look-up by path and a sink
// that records notifications.

#include "orvane/platform/mapi/IMAPIAdviseSink.h"
#include "orvane/platform/mapi/IMAPIFolder.h"
#include "orvane/platform/mapi/IMAPIProp.h"
#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IMAPITable.h"
#include "orvane/platform/mapi/IMsgStore.h"
#include "orvane/platform/mapi/IStream.h"
#include "orvane/platform/mapi/Mapi.h"
#include "orvane/platform/mapi/MapiRef.h"
#include "orvane/platform/mapi/PropertyTags.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::mapi::testing {

struct RowsDeleter {
    void operator()(SRowSet* rows) const { FreeProws(rows); }
};
using Rows = std::unique_ptr<SRowSet, RowsDeleter>;

struct BufferDeleter {
    void operator()(void* buffer) const { MAPIFreeBuffer(buffer); }
};
using Props = std::unique_ptr<SPropValue, BufferDeleter>;

using Bytes = std::vector<BYTE>;

// The value of a tag in a row or property array, if it holds that tag.
const SPropValue* find(const SPropValue* values, ULONG count, ULONG tag);
const SPropValue* find(const SRow& row, ULONG tag);
std::string text(const SRow& row, ULONG tag);
Bytes binary(const SRow& row, ULONG tag);
std::optional<LONG> number(const SRow& row, ULONG tag);

// One property of an object through HrGetOneProp.
std::optional<std::string> textProp(IMAPIProp* object, ULONG tag);
Bytes binaryProp(IMAPIProp* object, ULONG tag);

// Restricts a contents table to the classes of mail, reports among them,
// as the crawler does.
HRESULT restrictToIpm(IMAPITable* table);
// Every row of a table with the given columns.
Rows allRows(IMAPITable* table, std::vector<ULONG> columns);
// The display names of a folder's child folders, in table order.
std::vector<std::string> childNames(IMAPIFolder* folder);

// Opens a folder of the store by a path of display names below the top
// of the store ("Inbox", "Projects/Orvane"); null when there is none.
MapiRef<IMAPIFolder> openFolder(IMsgStore* store, const std::string& path);
MapiRef<IMsgStore> openFirstStore(IMAPISession* session);
MapiRef<IMAPISession> logon(const std::string& profile = {});

// The whole contents of a stream.
std::string readAll(IStream* stream, ULONG chunk = 4096);

struct Notice {
    ULONG eventType;
    ULONG objectType;
    Bytes entryId;
    Bytes parentId;
    Bytes oldId;
    Bytes oldParentId;
};

class RecordingSink : public IMAPIAdviseSink {
public:
    static RecordingSink* create() { return new RecordingSink(); }

    HRESULT QueryInterface(const IID&, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    ULONG OnNotify(ULONG count, NOTIFICATION* notifications) override;

    // Waits (generously) until a notice of the type has arrived.
    std::optional<Notice> waitFor(ULONG eventType,
                                  std::chrono::seconds deadline = std::chrono::seconds(20));
    std::vector<Notice> notices() const;

private:
    RecordingSink() = default;
    std::atomic<ULONG> references_{1};
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Notice> notices_;
};

} // namespace orvane::platform::mapi::testing
