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
