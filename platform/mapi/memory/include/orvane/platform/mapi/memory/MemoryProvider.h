#pragma once

// A mail system held in memory, built by the test that uses it: profiles,
// stores, folder trees, messages with recipients and attachments (by value,
// embedded, OLE), an address book and status rows. Any named call can be
// made to fail through faults(), and store notifications are raised on
// demand on the calling thread. Entry identifiers are given out
// automatically; a test may replace one by setting PR_ENTRYID itself.

#include "orvane/platform/mapi/FaultInjector.h"
#include "orvane/platform/mapi/IMAPIAdviseSink.h"
#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IProfAdmin.h"
#include "orvane/platform/mapi/Mapi.h"
#include "orvane/platform/mapi/PropertyBag.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvane::platform::mapi::memory {

class MemoryProvider;
class MemoryStore;
class MemoryFolder;

class MemoryMessage {
public:
    PropertyBag& props() { return props_; }
    Bytes entryId() const { return props_.binary(PR_ENTRYID); }

    // The sender columns of a contents row.
    MemoryMessage& setSender(const std::string& name, const std::string& addressType,
                             const std::string& address, const Bytes& entryId = {});
    // A recipient row: PR_DISPLAY_NAME_A, PR_ADDRTYPE_A, PR_EMAIL_ADDRESS_A
    // and, when given, PR_ENTRYID and PR_SMTP_ADDRESS_A.
    PropertyBag& addRecipient(const std::string& name, const std::string& addressType,
                              const std::string& address, const Bytes& entryId = {},
                              const std::string& smtpAddress = {});
    // An attachment by value with its bytes; PR_ATTACH_SIZE is their size.
    PropertyBag& addAttachment(const std::string& name, std::string data);
    // An embedded message; the returned message is its contents.
    MemoryMessage& addEmbeddedMessage(const std::string& displayName);
    PropertyBag& addOleAttachment(const std::string& displayName);

    struct Attachment {
        PropertyBag props;
        std::shared_ptr<const std::string> data;
        std::shared_ptr<MemoryMessage> embedded;
    };
    const std::vector<PropertyBag>& recipients() const { return recipients_; }
    const std::deque<Attachment>& attachments() const { return attachments_; }

private:
    friend class MemoryFolder;
    Attachment& newAttachment(ULONG method);

    PropertyBag props_;
    std::vector<PropertyBag> recipients_;
    std::deque<Attachment> attachments_;
};

class MemoryFolder {
public:
    PropertyBag& props() { return props_; }
    Bytes entryId() const { return props_.binary(PR_ENTRYID); }
    std::string name() const { return props_.text(PR_DISPLAY_NAME_A); }

    MemoryFolder& addFolder(const std::string& name,
                            const std::string& containerClass = "IPF.Note");
    // A message of class "IPM.Note" with the subject, delivered and created
    // at the given Unix time.
    MemoryMessage& addMessage(const std::string& subject, std::int64_t time = 1000000000);
    // Takes the message out of this folder; answers false when it is not here.
    bool removeMessage(const Bytes& entryId);

    const std::deque<std::shared_ptr<MemoryFolder>>& folders() const { return folders_; }
    const std::deque<std::shared_ptr<MemoryMessage>>& messages() const { return messages_; }

private:
    friend class MemoryStore;
    friend class MemoryProvider;
    MemoryFolder(MemoryStore* store, const Bytes& parentId);

    MemoryStore* store_;
    PropertyBag props_;
    std::deque<std::shared_ptr<MemoryFolder>> folders_;
    std::deque<std::shared_ptr<MemoryMessage>> messages_;
};

class MemoryStore {
public:
    PropertyBag& props() { return props_; }
    Bytes entryId() const { return props_.binary(PR_ENTRYID); }

    // The store's root folder and, below it, the top of its mail folders
    // (PR_IPM_SUBTREE_ENTRYID).
    MemoryFolder& root() { return *root_; }
    MemoryFolder& topOfStore() { return *top_; }
    void setReceiveFolder(MemoryFolder& folder);
    void setSentItems(MemoryFolder& folder);
    void setWastebasket(MemoryFolder& folder);

    // Raises an object notification at every sink advised for it, on the
    // calling thread. A move names the old identifiers.
    void notify(ULONG eventType, ULONG objectType, const Bytes& entryId, const Bytes& parentId,
                const Bytes& oldId = {}, const Bytes& oldParentId = {});
    int adviseCount() const;

private:
    friend class MemoryProvider;
    friend class MemoryProfile;
    friend class MemoryFolder;
    friend class MemoryStoreBackend;
    MemoryStore(MemoryProvider* provider, const std::string& name);

    MemoryProvider* provider_;
    PropertyBag props_;
    std::shared_ptr<MemoryFolder> root_;
    MemoryFolder* top_ = nullptr;
    Bytes receiveFolder_;

    struct Connection {
        IMAPIAdviseSink* sink;
        ULONG mask;
        Bytes entryId;
    };
    std::vector<std::pair<ULONG, Connection>> connections_;
    ULONG nextConnection_ = 1;
};

class MemoryProfile {
public:
    const std::string& name() const { return name_; }
    MemoryStore& addStore(const std::string& displayName);
    // A row of the session's status table.
    PropertyBag& addStatusRow(const std::string& displayName, ULONG resourceType, ULONG statusCode);
    const std::deque<std::shared_ptr<MemoryStore>>& stores() const { return stores_; }
    const std::vector<PropertyBag>& statusRows() const { return statusRows_; }

private:
    friend class MemoryProvider;
    MemoryProfile(MemoryProvider* provider, std::string name)
        : provider_(provider), name_(std::move(name)) {}

    MemoryProvider* provider_;
    std::string name_;
    std::deque<std::shared_ptr<MemoryStore>> stores_;
    std::vector<PropertyBag> statusRows_;
};

// An address book of containers holding directory entries.
class MemoryAddressBook {
public:
    struct Container {
        PropertyBag props;
        std::vector<std::shared_ptr<Container>> children;
        // Each entry's own values and the row its container lists it by.
        std::deque<std::pair<PropertyBag, PropertyBag>> entries;
    };

    MemoryAddressBook();
    Container& root() { return *root_; }
    Container& addContainer(Container& parent, const std::string& name, ULONG displayType);
    // A mail user with PR_EMAIL_ADDRESS_A address and the proxy addresses
    // given (each with its own "SMTP:"/"smtp:" prefix); listedAs is the
    // display name of its container row when it differs.
    PropertyBag& addUser(Container& container, const std::string& displayName,
                         const std::string& address, std::vector<std::string> proxyAddresses = {},
                         const std::string& listedAs = {});
    // The entry identifiers Details was asked to show, in order.
    std::vector<Bytes> shownDetails() const;

    // What the address book interface is served from. Readers take lock().
    std::mutex& lock() const { return lock_; }
    void recordDetails(const Bytes& entryId);

private:
    mutable std::mutex lock_;
    std::shared_ptr<Container> root_;
    std::vector<Bytes> shown_;
    ULONG nextId_ = 1;
};

class MemoryProvider : public Provider, public std::enable_shared_from_this<MemoryProvider> {
public:
    MemoryProvider();
    ~MemoryProvider() override;

    MemoryProfile& addProfile(const std::string& name, bool isDefault = false);
    MemoryAddressBook& addressBook() { return *addressBook_; }
    const std::shared_ptr<FaultInjector>& faults() const { return faults_; }
    // Guards the mail data against a test that changes it while a reader
    // on another thread looks at it.
    std::recursive_mutex& dataLock() { return lock_; }

    HRESULT initialize() override;
    HRESULT logon(const std::string& profile, ULONG flags, IMAPISession** session) override;
    HRESULT adminProfiles(IProfAdmin** admin) override;

    Bytes newEntryId(char kind);

private:
    std::recursive_mutex lock_;
    std::shared_ptr<FaultInjector> faults_;
    std::deque<std::shared_ptr<MemoryProfile>> profiles_;
    std::string defaultProfile_;
    std::shared_ptr<MemoryAddressBook> addressBook_;
    ULONG nextId_ = 1;
};

} // namespace orvane::platform::mapi::memory
