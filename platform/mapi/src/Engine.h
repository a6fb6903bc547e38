#pragma once

// The objects every provider shares. A provider describes its mail system
// through the backend interfaces below; the engine turns them into the
// mail-store interfaces (tables with columns, restrictions, sorts and a
// cursor; property reads; streams; entry look-ups), consulting the fault
// injector at every call.

#include "orvane/platform/mapi/FaultInjector.h"
#include "orvane/platform/mapi/IAddrBook.h"
#include "orvane/platform/mapi/IMAPIAdviseSink.h"
#include "orvane/platform/mapi/IMAPIFolder.h"
#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IMAPITable.h"
#include "orvane/platform/mapi/IMessage.h"
#include "orvane/platform/mapi/IMsgStore.h"
#include "orvane/platform/mapi/IProfAdmin.h"
#include "orvane/platform/mapi/IStream.h"
#include "orvane/platform/mapi/Mapi.h"
#include "orvane/platform/mapi/PropertyBag.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace orvane::platform::mapi::engine {

class MessageBackend;

class AttachmentBackend {
public:
    virtual ~AttachmentBackend() = default;
    virtual HRESULT properties(PropertyBag& out) = 0;
    // The decoded contents (PR_ATTACH_DATA_BIN).
    virtual HRESULT openData(IStream** stream) = 0;
    // The message of an embedded-message attachment (PR_ATTACH_DATA_OBJ).
    virtual HRESULT embeddedMessage(std::shared_ptr<MessageBackend>& out) = 0;
};

class MessageBackend {
public:
    virtual ~MessageBackend() = default;
    virtual HRESULT properties(PropertyBag& out) = 0;
    virtual HRESULT recipients(std::vector<PropertyBag>& out) = 0;
    // One row per attachment, each with its PR_ATTACH_NUM.
    virtual HRESULT attachments(std::vector<PropertyBag>& out) = 0;
    virtual HRESULT attachment(ULONG number, std::shared_ptr<AttachmentBackend>& out) = 0;
};

// Rows listed with only some of their properties, completed when needed:
// listed names what every listed row holds; complete adds the rest to a row.
struct RowCompletion {
    std::vector<ULONG> listed;
    std::function<void(PropertyBag&)> complete;
    // When set, the rows come from here once the table is first read, and
    // again after each restriction; a restriction to rows created after a
    // time passes the time on, so that a store may leave out unlisted what
    // cannot be newer. Rows only counted, by a restriction that does not
    // read PR_CREATION_TIME, are asked for with countOnly: a store may then
    // leave out that time when it costs a look at each message, and the
    // rows are listed again with it once they are read or sought.
    std::function<std::vector<PropertyBag>(const FILETIME* createdAfter, bool countOnly)> list;
    // When set, a count asked for before the rows are listed comes from
    // here, with no row made: how many rows list would give. Every listed
    // row holds the values in alike, so a restriction that reads nothing
    // else holds for all of them or for none.
    std::function<std::size_t()> count;
    PropertyBag alike;
    // When set, the rows handed out together are completed through it at
    // once, so that a store may complete them side by side.
    std::function<void(std::span<PropertyBag> rows)> completeMany;
    // When set, rows handed out whose columns and restriction read only
    // the tags in confirmed are not completed but confirmed through it, at
    // less cost than reading each message whole: it gives those tags the
    // values completing would give them, looking up the values presumed
    // alike only when presumed is true; a row whose message cannot be read
    // stays as listed.
    std::vector<ULONG> confirmed;
    std::function<void(std::span<PropertyBag> rows, bool presumed)> confirmMany;
    // The values alike's tags may take once a row is complete: a
    // restriction that reads only those and holds for each of them holds
    // for every row without a look.
    std::vector<PropertyBag> alikeMayBe;
};

class FolderBackend {
public:
    virtual ~FolderBackend() = default;
    virtual HRESULT properties(PropertyBag& out) = 0;
    virtual HRESULT children(std::vector<std::shared_ptr<FolderBackend>>& out) = 0;
    // One row per message, complete unless contentsCompletion says how.
    virtual HRESULT contents(std::vector<PropertyBag>& out) = 0;
    virtual RowCompletion contentsCompletion() { return {}; }
};

struct OpenedEntry {
    std::shared_ptr<FolderBackend> folder;
    std::shared_ptr<MessageBackend> message;
};

class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    // PR_ENTRYID, PR_DISPLAY_NAME, PR_MDB_PROVIDER and the special folders.
    virtual HRESULT properties(PropertyBag& out) = 0;
    // An empty identifier opens the root folder.
    virtual HRESULT open(const Bytes& entryId, OpenedEntry& out) = 0;
    virtual HRESULT receiveFolder(const std::string& messageClass, Bytes& entryId) = 0;
    virtual HRESULT advise(const Bytes& entryId, ULONG eventMask, IMAPIAdviseSink* sink,
                           ULONG& connection) = 0;
    virtual HRESULT unadvise(ULONG connection) = 0;
    // Whether the store can be opened at all; a failure says why in why.
    virtual HRESULT available(std::string& why) {
        why.clear();
        return S_OK;
    }
};

class ContainerBackend {
public:
    virtual ~ContainerBackend() = default;
    virtual HRESULT properties(PropertyBag& out) = 0;
    // With CONVENIENT_DEPTH every level below, else the children alone.
    virtual HRESULT hierarchy(bool deep, std::vector<PropertyBag>& out) = 0;
    virtual HRESULT contents(std::vector<PropertyBag>& out) = 0;
};

struct OpenedAddress {
    std::shared_ptr<ContainerBackend> container;
    PropertyBag user; // when no container
};

class AddressBookBackend {
public:
    virtual ~AddressBookBackend() = default;
    // An empty identifier opens the root container.
    virtual HRESULT open(const Bytes& entryId, OpenedAddress& out) = 0;
    // The values of the one entry that the name stands for.
    virtual HRESULT resolve(const std::string& displayName, PropertyBag& out) = 0;
    // Shows the entry to the user; a failure says why in why, when the
    // result alone cannot.
    virtual HRESULT details(const Bytes& entryId, std::string& why) = 0;
};

class SessionBackend {
public:
    virtual ~SessionBackend() = default;
    virtual std::string profileName() = 0;
    virtual std::vector<std::shared_ptr<StoreBackend>> stores() = 0;
    virtual std::shared_ptr<AddressBookBackend> addressBook() = 0;
    virtual std::vector<PropertyBag> statusRows() = 0;
};

using Faults = std::shared_ptr<FaultInjector>;

// Checks the injector (when there is one) for a call on a labelled object.
HRESULT checkFault(const Faults& faults, std::string_view call, std::string_view object,
                   const SPropTagArray* tags = nullptr);

// A table over a snapshot of rows. Columns start as defaultColumns. Rows
// listed with only some properties (completion) are completed one by one as
// they are handed out, and kept complete only when a restriction or sort
// reads a property the listing lacks; a row that no longer matches the
// restriction once complete is left out of the answer.
IMAPITable* newTable(std::vector<PropertyBag> rows, std::vector<ULONG> defaultColumns,
                     Faults faults, std::string label, RowCompletion completion = {});

// A read-only stream over bytes, or over a source that fills a buffer and
// answers how many bytes it wrote (0 at the end, negative on failure). size
// is what Stat reports.
IStream* newMemoryStream(std::shared_ptr<const std::string> bytes);
IStream* newSourceStream(std::function<long(char* buffer, std::size_t size)> source,
                         ULONGLONG size);

IMessage* newMessage(std::shared_ptr<MessageBackend> backend, Faults faults);
IMAPIFolder* newFolder(std::shared_ptr<FolderBackend> backend, std::shared_ptr<StoreBackend> store,
                       Faults faults);
IMsgStore* newStore(std::shared_ptr<StoreBackend> backend, Faults faults);
// What the last failed call of a session, or of an address book it opened,
// told of its failure; the session's GetLastError reads it.
class LastError {
public:
    void set(HRESULT result, std::string why) {
        std::lock_guard lock(mutex_);
        result_ = result;
        why_ = std::move(why);
    }
    // The text kept for result; empty when it belongs to another result.
    std::string textFor(HRESULT result) const {
        std::lock_guard lock(mutex_);
        return result == result_ ? why_ : std::string();
    }

private:
    mutable std::mutex mutex_;
    HRESULT result_ = S_OK;
    std::string why_;
};

IAddrBook* newAddressBook(std::shared_ptr<AddressBookBackend> backend, Faults faults,
                          std::shared_ptr<LastError> lastError);
IMAPISession* newSession(std::shared_ptr<SessionBackend> backend, Faults faults);
IProfAdmin* newProfAdmin(std::vector<PropertyBag> profiles, Faults faults);

// An object notification that owns the identifiers it names.
struct ObjectNotice {
    ULONG eventType;
    ULONG objectType;
    Bytes entryId;
    Bytes parentId;
    Bytes oldId;
    Bytes oldParentId;

    // Points into this notice, which must outlive its use.
    NOTIFICATION notification();
};

// The label that fault rules name an object by.
std::string labelOf(const PropertyBag& bag);

} // namespace orvane::platform::mapi::engine
