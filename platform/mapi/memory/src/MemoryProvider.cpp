#include "orvane/platform/mapi/memory/MemoryProvider.h"

#include "Engine.h"
#include "MemoryAddressBookBackend.h"
#include "orvane/platform/mapi/IMAPIAdviseSink.h"
#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IProfAdmin.h"
#include "orvane/platform/mapi/IStream.h"

namespace orvane::platform::mapi::memory {

namespace {

using engine::OpenedEntry;

FILETIME timeOf(std::int64_t seconds) {
    return fileTimeFromUnixSeconds(seconds);
}

class AttachmentBackend : public engine::AttachmentBackend {
public:
    AttachmentBackend(MemoryMessage::Attachment attachment, std::recursive_mutex& lock)
        : attachment_(std::move(attachment)), lock_(lock) {}

    HRESULT properties(PropertyBag& out) override {
        out = attachment_.props;
        return S_OK;
    }
    HRESULT openData(IStream** stream) override {
        if (!attachment_.data) {
            return MAPI_E_NOT_FOUND;
        }
        *stream = engine::newMemoryStream(attachment_.data);
        return S_OK;
    }
    HRESULT embeddedMessage(std::shared_ptr<engine::MessageBackend>& out) override;

private:
    MemoryMessage::Attachment attachment_;
    std::recursive_mutex& lock_;
};

class MessageBackend : public engine::MessageBackend {
public:
    MessageBackend(std::shared_ptr<MemoryMessage> message, std::recursive_mutex& lock)
        : message_(std::move(message)), lock_(lock) {}

    HRESULT properties(PropertyBag& out) override {
        std::lock_guard guard(lock_);
        out = message_->props();
        return S_OK;
    }
    HRESULT recipients(std::vector<PropertyBag>& out) override {
        std::lock_guard guard(lock_);
        out = message_->recipients();
        return S_OK;
    }
    HRESULT attachments(std::vector<PropertyBag>& out) override {
        std::lock_guard guard(lock_);
        for (const auto& attachment : message_->attachments()) {
            out.push_back(attachment.props);
        }
        return S_OK;
    }
    HRESULT attachment(ULONG number, std::shared_ptr<engine::AttachmentBackend>& out) override {
        std::lock_guard guard(lock_);
        for (const auto& attachment : message_->attachments()) {
            if (static_cast<ULONG>(attachment.props.number(PR_ATTACH_NUM, -1)) == number) {
                out = std::make_shared<AttachmentBackend>(attachment, lock_);
                return S_OK;
            }
        }
        return MAPI_E_NOT_FOUND;
    }

private:
    std::shared_ptr<MemoryMessage> message_;
    std::recursive_mutex& lock_;
};

HRESULT AttachmentBackend::embeddedMessage(std::shared_ptr<engine::MessageBackend>& out) {
    if (!attachment_.embedded) {
        return MAPI_E_NOT_FOUND;
    }
    out = std::make_shared<MessageBackend>(attachment_.embedded, lock_);
    return S_OK;
}

class FolderBackend : public engine::FolderBackend {
public:
    FolderBackend(std::shared_ptr<MemoryFolder> folder, std::recursive_mutex& lock)
        : folder_(std::move(folder)), lock_(lock) {}

    HRESULT properties(PropertyBag& out) override {
        std::lock_guard guard(lock_);
        out = folder_->props();
        out.set(PR_CONTENT_COUNT, static_cast<LONG>(folder_->messages().size()));
        out.set(PR_SUBFOLDERS, !folder_->folders().empty());
        return S_OK;
    }
    HRESULT children(std::vector<std::shared_ptr<engine::FolderBackend>>& out) override {
        std::lock_guard guard(lock_);
        for (const auto& child : folder_->folders()) {
            out.push_back(std::make_shared<FolderBackend>(child, lock_));
        }
        return S_OK;
    }
    HRESULT contents(std::vector<PropertyBag>& out) override {
        std::lock_guard guard(lock_);
        for (const auto& message : folder_->messages()) {
            out.push_back(message->props());
        }
        return S_OK;
    }

private:
    std::shared_ptr<MemoryFolder> folder_;
    std::recursive_mutex& lock_;
};

bool findEntry(const std::shared_ptr<MemoryFolder>& folder, const Bytes& id,
               std::recursive_mutex& lock, OpenedEntry& out) {
    if (folder->entryId() == id) {
        out.folder = std::make_shared<FolderBackend>(folder, lock);
        return true;
    }
    for (const auto& message : folder->messages()) {
        if (message->entryId() == id) {
            out.message = std::make_shared<MessageBackend>(message, lock);
            return true;
        }
    }
    return std::any_of(folder->folders().begin(), folder->folders().end(),
                       [&](const auto& child) { return findEntry(child, id, lock, out); });
}

} // namespace

class MemoryStoreBackend : public engine::StoreBackend {
public:
    MemoryStoreBackend(std::shared_ptr<MemoryStore> store, std::recursive_mutex& lock)
        : store_(std::move(store)), lock_(lock) {}

    HRESULT properties(PropertyBag& out) override {
        std::lock_guard guard(lock_);
        out = store_->props();
        return S_OK;
    }
    HRESULT open(const Bytes& entryId, OpenedEntry& out) override {
        std::lock_guard guard(lock_);
        if (entryId.empty()) {
            out.folder = std::make_shared<FolderBackend>(store_->root_, lock_);
            return S_OK;
        }
        return findEntry(store_->root_, entryId, lock_, out) ? S_OK : MAPI_E_NOT_FOUND;
    }
    HRESULT receiveFolder(const std::string&, Bytes& entryId) override {
        std::lock_guard guard(lock_);
        if (store_->receiveFolder_.empty()) {
            return MAPI_E_NOT_FOUND;
        }
        entryId = store_->receiveFolder_;
        return S_OK;
    }
    HRESULT advise(const Bytes& entryId, ULONG eventMask, IMAPIAdviseSink* sink,
                   ULONG& connection) override {
        std::lock_guard guard(lock_);
        sink->AddRef();
        connection = store_->nextConnection_++;
        store_->connections_.emplace_back(connection,
                                          MemoryStore::Connection{sink, eventMask, entryId});
        return S_OK;
    }
    HRESULT unadvise(ULONG connection) override {
        IMAPIAdviseSink* sink = nullptr;
        {
            std::lock_guard guard(lock_);
            auto& list = store_->connections_;
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const auto& c) { return c.first == connection; });
            if (it == list.end()) {
                return MAPI_E_NOT_FOUND;
            }
            sink = it->second.sink;
            list.erase(it);
        }
        sink->Release();
        return S_OK;
    }

private:
    std::shared_ptr<MemoryStore> store_;
    std::recursive_mutex& lock_;
};

namespace {

class SessionBackend : public engine::SessionBackend {
public:
    SessionBackend(std::shared_ptr<MemoryProfile> profile, std::shared_ptr<MemoryAddressBook> book,
                   std::recursive_mutex& lock)
        : profile_(std::move(profile)), book_(std::move(book)), lock_(lock) {}

    std::string profileName() override { return profile_->name(); }
    std::vector<std::shared_ptr<engine::StoreBackend>> stores() override {
        std::lock_guard guard(lock_);
        std::vector<std::shared_ptr<engine::StoreBackend>> out;
        for (const auto& store : profile_->stores()) {
            out.push_back(std::make_shared<MemoryStoreBackend>(store, lock_));
        }
        return out;
    }
    std::shared_ptr<engine::AddressBookBackend> addressBook() override {
        return makeAddressBookBackend(book_);
    }
    std::vector<PropertyBag> statusRows() override {
        std::lock_guard guard(lock_);
        return profile_->statusRows();
    }

private:
    std::shared_ptr<MemoryProfile> profile_;
    std::shared_ptr<MemoryAddressBook> book_;
    std::recursive_mutex& lock_;
};

} // namespace

MemoryMessage& MemoryMessage::setSender(const std::string& name, const std::string& addressType,
                                        const std::string& address, const Bytes& entryId) {
    props_.set(PR_SENDER_NAME_A, name)
        .set(PR_SENDER_ADDRTYPE_A, addressType)
        .set(PR_SENDER_EMAIL_ADDRESS_A, address);
    if (!entryId.empty()) {
        props_.set(PR_SENDER_ENTRYID, entryId);
    }
    return *this;
}

PropertyBag& MemoryMessage::addRecipient(const std::string& name, const std::string& addressType,
                                         const std::string& address, const Bytes& entryId,
                                         const std::string& smtpAddress) {
    PropertyBag row;
    row.set(PR_DISPLAY_NAME_A, name)
        .set(PR_ADDRTYPE_A, addressType)
        .set(PR_EMAIL_ADDRESS_A, address)
        .set(PR_RECIPIENT_TYPE, LONG{MAPI_TO});
    if (!entryId.empty()) {
        row.set(PR_ENTRYID, entryId);
    }
    if (!smtpAddress.empty()) {
        row.set(PR_SMTP_ADDRESS_A, smtpAddress);
    }
    recipients_.push_back(std::move(row));
    return recipients_.back();
}

MemoryMessage::Attachment& MemoryMessage::newAttachment(ULONG method) {
    auto& attachment = attachments_.emplace_back();
    auto number = static_cast<LONG>(attachments_.size() - 1);
    attachment.props.set(PR_ATTACH_NUM, number)
        .set(PR_ATTACH_METHOD, static_cast<LONG>(method))
        .set(PR_RECORD_KEY, Bytes{'A', static_cast<BYTE>(number)})
        .set(PR_CREATION_TIME, props_.find(PR_CREATION_TIME) != nullptr
                                   ? std::get<FILETIME>(props_.find(PR_CREATION_TIME)->value)
                                   : timeOf(0));
    props_.set(PR_HASATTACH, true);
    props_.set(
        PR_MESSAGE_FLAGS,
        static_cast<LONG>(static_cast<ULONG>(props_.number(PR_MESSAGE_FLAGS)) | MSGFLAG_HASATTACH));
    return attachment;
}

PropertyBag& MemoryMessage::addAttachment(const std::string& name, std::string data) {
    auto& attachment = newAttachment(ATTACH_BY_VALUE);
    attachment.props.set(PR_DISPLAY_NAME_A, name)
        .set(PR_ATTACH_LONG_FILENAME_A, name)
        .set(PR_ATTACH_FILENAME_A, name)
        .set(PR_ATTACH_SIZE, static_cast<LONG>(data.size()));
    attachment.data = std::make_shared<const std::string>(std::move(data));
    return attachment.props;
}

MemoryMessage& MemoryMessage::addEmbeddedMessage(const std::string& displayName) {
    auto& attachment = newAttachment(ATTACH_EMBEDDED_MSG);
    if (!displayName.empty()) {
        attachment.props.set(PR_DISPLAY_NAME_A, displayName);
    }
    attachment.props.set(PR_ATTACH_SIZE, LONG{0});
    attachment.embedded = std::make_shared<MemoryMessage>();
    attachment.embedded->props_.set(PR_MESSAGE_CLASS_A, std::string("IPM.Note"));
    return *attachment.embedded;
}

PropertyBag& MemoryMessage::addOleAttachment(const std::string& displayName) {
    auto& attachment = newAttachment(ATTACH_OLE);
    attachment.props.set(PR_DISPLAY_NAME_A, displayName).set(PR_ATTACH_SIZE, LONG{0});
    attachment.data = std::make_shared<const std::string>();
    return attachment.props;
}

MemoryFolder::MemoryFolder(MemoryStore* store, const Bytes& parentId) : store_(store) {
    props_.set(PR_ENTRYID, store->provider_->newEntryId('F'))
        .set(PR_PARENT_ENTRYID, parentId)
        .set(PR_STORE_ENTRYID, store->entryId())
        .set(PR_OBJECT_TYPE, LONG{MAPI_FOLDER});
}

MemoryFolder& MemoryFolder::addFolder(const std::string& name, const std::string& containerClass) {
    std::lock_guard guard(store_->provider_->dataLock());
    auto folder = std::shared_ptr<MemoryFolder>(new MemoryFolder(store_, entryId()));
    folder->props_.set(PR_DISPLAY_NAME_A, name);
    if (!containerClass.empty()) {
        folder->props_.set(PR_CONTAINER_CLASS_A, containerClass);
    }
    folders_.push_back(folder);
    return *folder;
}

MemoryMessage& MemoryFolder::addMessage(const std::string& subject, std::int64_t time) {
    std::lock_guard guard(store_->provider_->dataLock());
    auto message = std::make_shared<MemoryMessage>();
    Bytes id = store_->provider_->newEntryId('M');
    message->props_.set(PR_ENTRYID, id)
        .set(PR_RECORD_KEY, id)
        .set(PR_PARENT_ENTRYID, entryId())
        .set(PR_STORE_ENTRYID, store_->entryId())
        .set(PR_SUBJECT_A, subject)
        .set(PR_MESSAGE_CLASS_A, std::string("IPM.Note"))
        .set(PR_MESSAGE_FLAGS, LONG{0})
        .set(PR_HASATTACH, false)
        .set(PR_MESSAGE_DELIVERY_TIME, timeOf(time))
        .set(PR_CREATION_TIME, timeOf(time))
        .set(PR_OBJECT_TYPE, LONG{MAPI_MESSAGE});
    messages_.push_back(message);
    return *message;
}

bool MemoryFolder::removeMessage(const Bytes& id) {
    std::lock_guard guard(store_->provider_->dataLock());
    auto it = std::find_if(messages_.begin(), messages_.end(),
                           [&](const auto& m) { return m->entryId() == id; });
    if (it == messages_.end()) {
        return false;
    }
    messages_.erase(it);
    return true;
}

MemoryStore::MemoryStore(MemoryProvider* provider, const std::string& name) : provider_(provider) {
    props_.set(PR_ENTRYID, provider->newEntryId('S'))
        .set(PR_DISPLAY_NAME_A, name)
        .set(PR_MDB_PROVIDER, Bytes{'O', 'R', 'V', 'M', 'E', 'M'})
        .set(PR_OBJECT_TYPE, LONG{MAPI_STORE});
    root_ = std::shared_ptr<MemoryFolder>(new MemoryFolder(this, Bytes{}));
    root_->props_.set(PR_DISPLAY_NAME_A, std::string());
    top_ = &root_->addFolder("Top of Information Store", "");
    props_.set(PR_IPM_SUBTREE_ENTRYID, top_->entryId());
}

void MemoryStore::setReceiveFolder(MemoryFolder& folder) {
    std::lock_guard guard(provider_->dataLock());
    receiveFolder_ = folder.entryId();
}

void MemoryStore::setSentItems(MemoryFolder& folder) {
    std::lock_guard guard(provider_->dataLock());
    props_.set(PR_IPM_SENTMAIL_ENTRYID, folder.entryId());
}

void MemoryStore::setWastebasket(MemoryFolder& folder) {
    std::lock_guard guard(provider_->dataLock());
    props_.set(PR_IPM_WASTEBASKET_ENTRYID, folder.entryId());
}

void MemoryStore::notify(ULONG eventType, ULONG objectType, const Bytes& entryId,
                         const Bytes& parentId, const Bytes& oldId, const Bytes& oldParentId) {
    std::vector<IMAPIAdviseSink*> sinks;
    {
        std::lock_guard guard(provider_->dataLock());
        for (const auto& [number, connection] : connections_) {
            bool wanted = (connection.mask & eventType) != 0;
            bool inScope = connection.entryId.empty() || connection.entryId == parentId ||
                           connection.entryId == entryId;
            if (wanted && inScope) {
                connection.sink->AddRef();
                sinks.push_back(connection.sink);
            }
        }
    }
    engine::ObjectNotice notice{eventType, objectType, entryId, parentId, oldId, oldParentId};
    NOTIFICATION notification = notice.notification();
    for (IMAPIAdviseSink* sink : sinks) {
        sink->OnNotify(1, &notification);
        sink->Release();
    }
}

int MemoryStore::adviseCount() const {
    std::lock_guard guard(provider_->dataLock());
    return static_cast<int>(connections_.size());
}

MemoryStore& MemoryProfile::addStore(const std::string& displayName) {
    std::lock_guard guard(provider_->dataLock());
    stores_.push_back(std::shared_ptr<MemoryStore>(new MemoryStore(provider_, displayName)));
    return *stores_.back();
}

PropertyBag& MemoryProfile::addStatusRow(const std::string& displayName, ULONG resourceType,
                                         ULONG statusCode) {
    std::lock_guard guard(provider_->dataLock());
    PropertyBag row;
    row.set(PR_DISPLAY_NAME_A, displayName)
        .set(PR_RESOURCE_TYPE, static_cast<LONG>(resourceType))
        .set(PR_OBJECT_TYPE, LONG{MAPI_STATUS})
        .set(PR_STATUS_CODE, static_cast<LONG>(statusCode));
    statusRows_.push_back(std::move(row));
    return statusRows_.back();
}

MemoryProvider::MemoryProvider()
    : faults_(std::make_shared<FaultInjector>()),
      addressBook_(std::make_shared<MemoryAddressBook>()) {}

MemoryProvider::~MemoryProvider() {
    // Sinks still advised hold no reference back to us; give theirs back.
    for (const auto& profile : profiles_) {
        for (const auto& store : profile->stores_) {
            for (auto& [number, connection] : store->connections_) {
                connection.sink->Release();
            }
        }
    }
}

MemoryProfile& MemoryProvider::addProfile(const std::string& name, bool isDefault) {
    std::lock_guard guard(lock_);
    profiles_.push_back(std::shared_ptr<MemoryProfile>(new MemoryProfile(this, name)));
    if (isDefault) {
        defaultProfile_ = name;
    }
    return *profiles_.back();
}

HRESULT MemoryProvider::initialize() {
    return engine::checkFault(faults_, "MAPIInitialize", "");
}

HRESULT MemoryProvider::logon(const std::string& profile, ULONG flags, IMAPISession** session) {
    if (HRESULT hr = engine::checkFault(faults_, "MAPILogonEx", profile); FAILED(hr)) {
        return hr;
    }
    std::lock_guard guard(lock_);
    std::string wanted = profile;
    if (wanted.empty() && (flags & MAPI_USE_DEFAULT) != 0) {
        wanted = defaultProfile_;
        if (wanted.empty() && !profiles_.empty()) {
            wanted = profiles_.front()->name();
        }
    }
    for (const auto& candidate : profiles_) {
        if (candidate->name() == wanted) {
            *session = engine::newSession(
                std::make_shared<SessionBackend>(candidate, addressBook_, lock_), faults_);
            return S_OK;
        }
    }
    return MAPI_E_LOGON_FAILED;
}

HRESULT MemoryProvider::adminProfiles(IProfAdmin** admin) {
    if (HRESULT hr = engine::checkFault(faults_, "MAPIAdminProfiles", ""); FAILED(hr)) {
        return hr;
    }
    std::lock_guard guard(lock_);
    std::vector<PropertyBag> rows;
    for (const auto& profile : profiles_) {
        PropertyBag row;
        row.set(PR_DISPLAY_NAME_A, profile->name())
            .set(PR_DEFAULT_PROFILE, profile->name() == defaultProfile_);
        rows.push_back(std::move(row));
    }
    *admin = engine::newProfAdmin(std::move(rows), faults_);
    return S_OK;
}

Bytes MemoryProvider::newEntryId(char kind) {
    std::lock_guard guard(lock_);
    ULONG number = nextId_++;
    return Bytes{'M',
                 'E',
                 'M',
                 static_cast<BYTE>(kind),
                 static_cast<BYTE>(number >> 24),
                 static_cast<BYTE>(number >> 16),
                 static_cast<BYTE>(number >> 8),
                 static_cast<BYTE>(number)};
}

} // namespace orvane::platform::mapi::memory
