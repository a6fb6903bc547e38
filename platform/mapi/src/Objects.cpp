#include "ComObject.h"
#include "Engine.h"
#include "orvane/platform/mapi/IABContainer.h"
#include "orvane/platform/mapi/IAddrBook.h"
#include "orvane/platform/mapi/IAttach.h"
#include "orvane/platform/mapi/IMAPIAdviseSink.h"
#include "orvane/platform/mapi/IMAPIFolder.h"
#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IMAPITable.h"
#include "orvane/platform/mapi/IMailUser.h"
#include "orvane/platform/mapi/IMessage.h"
#include "orvane/platform/mapi/IMsgStore.h"
#include "orvane/platform/mapi/IProfAdmin.h"
#include "orvane/platform/mapi/IProfSect.h"
#include "orvane/platform/mapi/IStream.h"
#include "orvane/platform/mapi/IUnknown.h"
#include "orvane/platform/mapi/Mapi.h"

#include <cstring>
#include <mutex>

namespace orvane::platform::mapi::engine {

namespace {

Bytes bytesOf(ULONG cb, const BYTE* entryId) {
    return entryId == nullptr ? Bytes{} : Bytes(entryId, entryId + cb);
}

template <typename T> HRESULT handOut(T* object, const IID* iid, IUnknown** out) {
    if (iid != nullptr) {
        void* asked = nullptr;
        HRESULT hr = object->QueryInterface(*iid, &asked);
        object->Release();
        if (FAILED(hr)) {
            return hr;
        }
        *out = static_cast<IUnknown*>(asked);
        return S_OK;
    }
    *out = object;
    return S_OK;
}

// Property reads over a bag that the object loads on demand.
template <typename Interface> class PropObject : public ComObject<Interface> {
public:
    HRESULT GetProps(const SPropTagArray* tags, ULONG, ULONG* count, SPropValue** values) override {
        if (HRESULT hr = checkFault(faults_, "IMAPIProp::GetProps", label(), tags); FAILED(hr)) {
            return hr;
        }
        if (count == nullptr || values == nullptr ||
            (tags != nullptr && tags->cValues > 0 && tags->aulPropTag == nullptr)) {
            return MAPI_E_INVALID_PARAMETER;
        }
        PropertyBag bag;
        if (HRESULT hr = loadProperties(bag); FAILED(hr)) {
            return hr;
        }
        std::vector<ULONG> wanted;
        if (tags != nullptr) {
            wanted.assign(tags->aulPropTag, tags->aulPropTag + tags->cValues);
        } else {
            for (const OwnedProp& prop : bag.all()) {
                wanted.push_back(prop.tag);
            }
        }
        void* buffer = nullptr;
        auto size =
            static_cast<ULONG>(std::max<std::size_t>(1, wanted.size()) * sizeof(SPropValue));
        if (HRESULT hr = MAPIAllocateBuffer(size, &buffer); FAILED(hr)) {
            return hr;
        }
        auto* out = static_cast<SPropValue*>(buffer);
        bool allFound = true;
        try {
            for (std::size_t i = 0; i < wanted.size(); ++i) {
                allFound = fillPropValue(bag, wanted[i], out[i], buffer) && allFound;
            }
        } catch (const std::bad_alloc&) {
            MAPIFreeBuffer(buffer);
            return MAPI_E_NOT_ENOUGH_MEMORY;
        }
        *count = static_cast<ULONG>(wanted.size());
        *values = out;
        return allFound ? S_OK : MAPI_W_ERRORS_RETURNED;
    }

    HRESULT OpenProperty(ULONG propTag, const IID* iid, ULONG, ULONG, IUnknown** object) override {
        const ULONG tags[] = {propTag};
        SPropTagArray tagArray{1, tags};
        if (HRESULT hr = checkFault(faults_, "IMAPIProp::OpenProperty", label(), &tagArray);
            FAILED(hr)) {
            return hr;
        }
        if (object == nullptr || iid == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        return openProperty(propTag, *iid, object);
    }

protected:
    explicit PropObject(Faults faults) : faults_(std::move(faults)) {}

    virtual HRESULT loadProperties(PropertyBag& bag) = 0;

    // Text and binary properties open as streams of their bytes.
    virtual HRESULT openProperty(ULONG propTag, const IID& iid, IUnknown** object) {
        if (!sameIid(iid, IID_IStream)) {
            return MAPI_E_INTERFACE_NOT_SUPPORTED;
        }
        PropertyBag bag;
        if (HRESULT hr = loadProperties(bag); FAILED(hr)) {
            return hr;
        }
        const OwnedProp* prop = bag.find(propTag);
        if (prop == nullptr || std::holds_alternative<ErrorValue>(prop->value)) {
            return MAPI_E_NOT_FOUND;
        }
        auto bytes = std::make_shared<std::string>();
        if (const auto* binary = std::get_if<Bytes>(&prop->value)) {
            bytes->assign(binary->begin(), binary->end());
        } else if (!streamText(*prop, propTag, *bytes)) {
            return MAPI_E_NOT_FOUND;
        }
        *object = newMemoryStream(std::move(bytes));
        return S_OK;
    }

    // The label fault rules name this object by; loaded once, and only
    // where there are rules, since it reads the object's properties.
    const std::string& label() {
        if (!faults_) {
            return label_;
        }
        std::call_once(labelOnce_, [this] {
            PropertyBag bag;
            if (SUCCEEDED(loadProperties(bag))) {
                label_ = labelOf(bag);
            }
        });
        return label_;
    }

    const Faults& faults() const { return faults_; }

private:
    static bool streamText(const OwnedProp& prop, ULONG propTag, std::string& out);

    Faults faults_;
    std::once_flag labelOnce_;
    std::string label_;
};

template <typename Interface>
bool PropObject<Interface>::streamText(const OwnedProp& prop, ULONG propTag, std::string& out) {
    const auto* narrow = std::get_if<std::string>(&prop.value);
    const auto* wide = std::get_if<std::u16string>(&prop.value);
    if (narrow == nullptr && wide == nullptr) {
        return false;
    }
    // A PT_UNICODE stream is UTF-16LE, a PT_STRING8 one UTF-8.
    void* buffer = nullptr;
    if (FAILED(MAPIAllocateBuffer(sizeof(SPropValue), &buffer))) {
        return false;
    }
    auto* value = static_cast<SPropValue*>(buffer);
    ULONG type = PROP_TYPE(propTag) == PT_UNICODE ? PT_UNICODE : PT_STRING8;
    fillOwnedValue(prop, PROP_TAG(type, PROP_ID(propTag)), *value, buffer);
    if (type == PT_UNICODE) {
        for (const char16_t* p = value->Value.lpszW; *p != 0; ++p) {
            out.push_back(static_cast<char>(*p & 0xFF));
            out.push_back(static_cast<char>(*p >> 8));
        }
    } else {
        out = value->Value.lpszA;
    }
    MAPIFreeBuffer(buffer);
    return true;
}

template <typename Interface> class BagObject : public PropObject<Interface> {
public:
    BagObject(PropertyBag bag, Faults faults)
        : PropObject<Interface>(std::move(faults)), bag_(std::move(bag)) {}

protected:
    HRESULT loadProperties(PropertyBag& bag) override {
        bag = bag_;
        return S_OK;
    }
    std::span<const IID* const> interfaces() const override {
        static constexpr const IID* kIids[] = {&IID_IUnknown, &IID_IMAPIProp, &IID_IMailUser,
                                               &IID_IProfSect};
        return kIids;
    }

private:
    PropertyBag bag_;
};

class Attach : public PropObject<IAttach> {
public:
    Attach(std::shared_ptr<AttachmentBackend> backend, Faults faults)
        : PropObject(std::move(faults)), backend_(std::move(backend)) {}

protected:
    HRESULT loadProperties(PropertyBag& bag) override { return backend_->properties(bag); }

    HRESULT openProperty(ULONG propTag, const IID& iid, IUnknown** object) override {
        if (PROP_ID(propTag) == PROP_ID(PR_ATTACH_DATA_BIN) && sameIid(iid, IID_IStream)) {
            IStream* stream = nullptr;
            HRESULT hr = backend_->openData(&stream);
            if (SUCCEEDED(hr)) {
                *object = stream;
            }
            return hr;
        }
        if (propTag == PR_ATTACH_DATA_OBJ && sameIid(iid, IID_IMessage)) {
            std::shared_ptr<MessageBackend> embedded;
            if (HRESULT hr = backend_->embeddedMessage(embedded); FAILED(hr)) {
                return hr;
            }
            *object = newMessage(std::move(embedded), faults());
            return S_OK;
        }
        return PropObject::openProperty(propTag, iid, object);
    }

    std::span<const IID* const> interfaces() const override {
        static constexpr const IID* kIids[] = {&IID_IUnknown, &IID_IMAPIProp, &IID_IAttachment};
        return kIids;
    }

private:
    std::shared_ptr<AttachmentBackend> backend_;
};

class Message : public PropObject<IMessage> {
public:
    Message(std::shared_ptr<MessageBackend> backend, Faults faults)
        : PropObject(std::move(faults)), backend_(std::move(backend)) {}

    HRESULT GetAttachmentTable(ULONG, IMAPITable** table) override {
        if (HRESULT hr = checkFault(faults(), "IMessage::GetAttachmentTable", label());
            FAILED(hr)) {
            return hr;
        }
        return attachmentTable(table);
    }

    HRESULT OpenAttach(ULONG attachmentNum, const IID*, ULONG, IAttach** attach) override {
        if (HRESULT hr = checkFault(faults(), "IMessage::OpenAttach", label()); FAILED(hr)) {
            return hr;
        }
        if (attach == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        std::shared_ptr<AttachmentBackend> found;
        if (HRESULT hr = backend_->attachment(attachmentNum, found); FAILED(hr)) {
            return hr;
        }
        *attach = new Attach(std::move(found), faults());
        return S_OK;
    }

    HRESULT GetRecipientTable(ULONG, IMAPITable** table) override {
        if (HRESULT hr = checkFault(faults(), "IMessage::GetRecipientTable", label()); FAILED(hr)) {
            return hr;
        }
        return recipientTable(table);
    }

protected:
    HRESULT loadProperties(PropertyBag& bag) override { return backend_->properties(bag); }

    HRESULT openProperty(ULONG propTag, const IID& iid, IUnknown** object) override {
        bool asTable = sameIid(iid, IID_IMAPITable);
        if (propTag == PR_MESSAGE_ATTACHMENTS && asTable) {
            return attachmentTable(reinterpret_cast<IMAPITable**>(object));
        }
        if (propTag == PR_MESSAGE_RECIPIENTS && asTable) {
            return recipientTable(reinterpret_cast<IMAPITable**>(object));
        }
        return PropObject::openProperty(propTag, iid, object);
    }

    std::span<const IID* const> interfaces() const override {
        static constexpr const IID* kIids[] = {&IID_IUnknown, &IID_IMAPIProp, &IID_IMessage};
        return kIids;
    }

private:
    HRESULT attachmentTable(IMAPITable** table) {
        if (table == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        std::vector<PropertyBag> rows;
        if (HRESULT hr = backend_->attachments(rows); FAILED(hr)) {
            return hr;
        }
        *table = newTable(std::move(rows),
                          {PR_ATTACH_NUM, PR_DISPLAY_NAME_A, PR_ATTACH_METHOD, PR_ATTACH_SIZE},
                          faults(), "attachments:" + label());
        return S_OK;
    }

    HRESULT recipientTable(IMAPITable** table) {
        if (table == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        std::vector<PropertyBag> rows;
        if (HRESULT hr = backend_->recipients(rows); FAILED(hr)) {
            return hr;
        }
        *table = newTable(
            std::move(rows),
            {PR_ENTRYID, PR_DISPLAY_NAME_A, PR_ADDRTYPE_A, PR_EMAIL_ADDRESS_A, PR_RECIPIENT_TYPE},
            faults(), "recipients:" + label());
        return S_OK;
    }

    std::shared_ptr<MessageBackend> backend_;
};

HRESULT objectForEntry(OpenedEntry entry, const std::shared_ptr<StoreBackend>& store,
                       const Faults& faults, const IID* iid, ULONG* objType, IUnknown** object) {
    if (entry.folder) {
        if (objType != nullptr) {
            *objType = MAPI_FOLDER;
        }
        return handOut(newFolder(std::move(entry.folder), store, faults), iid, object);
    }
    if (objType != nullptr) {
        *objType = MAPI_MESSAGE;
    }
    return handOut(newMessage(std::move(entry.message), faults), iid, object);
}

// A folder or message of the store, by entry identifier.
HRESULT openInStore(const std::shared_ptr<StoreBackend>& store, const Faults& faults,
                    std::string_view call, std::string_view label, ULONG cbEntryID,
                    const BYTE* entryID, const IID* iid, ULONG* objType, IUnknown** object) {
    if (HRESULT hr = checkFault(faults, call, label); FAILED(hr)) {
        return hr;
    }
    if (object == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    OpenedEntry entry;
    if (HRESULT hr = store->open(bytesOf(cbEntryID, entryID), entry); FAILED(hr)) {
        return hr;
    }
    return objectForEntry(std::move(entry), store, faults, iid, objType, object);
}

class Folder : public PropObject<IMAPIFolder> {
public:
    Folder(std::shared_ptr<FolderBackend> backend, std::shared_ptr<StoreBackend> store,
           Faults faults)
        : PropObject(std::move(faults)), backend_(std::move(backend)), store_(std::move(store)) {}

    HRESULT GetContentsTable(ULONG, IMAPITable** table) override {
        if (HRESULT hr = checkFault(faults(), "IMAPIContainer::GetContentsTable", label());
            FAILED(hr)) {
            return hr;
        }
        return contentsTable(table);
    }

    HRESULT GetHierarchyTable(ULONG flags, IMAPITable** table) override {
        if (HRESULT hr = checkFault(faults(), "IMAPIContainer::GetHierarchyTable", label());
            FAILED(hr)) {
            return hr;
        }
        return hierarchyTable((flags & CONVENIENT_DEPTH) != 0, table);
    }

    HRESULT OpenEntry(ULONG cbEntryID, const BYTE* entryID, const IID* iid, ULONG, ULONG* objType,
                      IUnknown** object) override {
        return openInStore(store_, faults(), "IMAPIContainer::OpenEntry", label(), cbEntryID,
                           entryID, iid, objType, object);
    }

protected:
    HRESULT loadProperties(PropertyBag& bag) override { return backend_->properties(bag); }

    HRESULT openProperty(ULONG propTag, const IID& iid, IUnknown** object) override {
        bool asTable = sameIid(iid, IID_IMAPITable);
        if (propTag == PR_CONTAINER_HIERARCHY && asTable) {
            return hierarchyTable(false, reinterpret_cast<IMAPITable**>(object));
        }
        if (propTag == PR_CONTAINER_CONTENTS && asTable) {
            return contentsTable(reinterpret_cast<IMAPITable**>(object));
        }
        return PropObject::openProperty(propTag, iid, object);
    }

    std::span<const IID* const> interfaces() const override {
        static constexpr const IID* kIids[] = {&IID_IUnknown, &IID_IMAPIProp, &IID_IMAPIContainer,
                                               &IID_IMAPIFolder};
        return kIids;
    }

private:
    HRESULT contentsTable(IMAPITable** table) {
        if (table == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        std::vector<PropertyBag> rows;
        if (HRESULT hr = backend_->contents(rows); FAILED(hr)) {
            return hr;
        }
        *table = newTable(std::move(rows), {PR_ENTRYID, PR_SUBJECT_A, PR_MESSAGE_DELIVERY_TIME},
                          faults(), "contents:" + label(), backend_->contentsCompletion());
        return S_OK;
    }

    static HRESULT collect(FolderBackend& folder, bool deep, int depth,
                           std::vector<PropertyBag>& rows) {
        std::vector<std::shared_ptr<FolderBackend>> children;
        if (HRESULT hr = folder.children(children); FAILED(hr)) {
            return hr;
        }
        for (const auto& child : children) {
            PropertyBag row;
            if (HRESULT hr = child->properties(row); FAILED(hr)) {
                return hr;
            }
            rows.push_back(std::move(row));
            if (deep && depth < 64) {
                if (HRESULT hr = collect(*child, deep, depth + 1, rows); FAILED(hr)) {
                    return hr;
                }
            }
        }
        return S_OK;
    }

    HRESULT hierarchyTable(bool deep, IMAPITable** table) {
        if (table == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        std::vector<PropertyBag> rows;
        if (HRESULT hr = collect(*backend_, deep, 0, rows); FAILED(hr)) {
            return hr;
        }
        *table = newTable(std::move(rows), {PR_ENTRYID, PR_DISPLAY_NAME_A}, faults(),
                          "hierarchy:" + label());
        return S_OK;
    }

    std::shared_ptr<FolderBackend> backend_;
    std::shared_ptr<StoreBackend> store_;
};

class Store : public PropObject<IMsgStore> {
public:
    Store(std::shared_ptr<StoreBackend> backend, Faults faults)
        : PropObject(std::move(faults)), backend_(std::move(backend)) {}

    HRESULT Advise(ULONG cbEntryID, const BYTE* entryID, ULONG eventMask, IMAPIAdviseSink* sink,
                   ULONG* connection) override {
        if (HRESULT hr = checkFault(faults(), "IMsgStore::Advise", label()); FAILED(hr)) {
            return hr;
        }
        if (sink == nullptr || connection == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        return backend_->advise(bytesOf(cbEntryID, entryID), eventMask, sink, *connection);
    }

    HRESULT Unadvise(ULONG connection) override {
        if (HRESULT hr = checkFault(faults(), "IMsgStore::Unadvise", label()); FAILED(hr)) {
            return hr;
        }
        return backend_->unadvise(connection);
    }

    HRESULT OpenEntry(ULONG cbEntryID, const BYTE* entryID, const IID* iid, ULONG, ULONG* objType,
                      IUnknown** object) override {
        return openInStore(backend_, faults(), "IMsgStore::OpenEntry", label(), cbEntryID, entryID,
                           iid, objType, object);
    }

    HRESULT GetReceiveFolder(const char* messageClass, ULONG, ULONG* cbEntryID, BYTE** entryID,
                             char** explicitClass) override {
        if (HRESULT hr = checkFault(faults(), "IMsgStore::GetReceiveFolder", label()); FAILED(hr)) {
            return hr;
        }
        if (cbEntryID == nullptr || entryID == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        Bytes id;
        HRESULT hr = backend_->receiveFolder(messageClass != nullptr ? messageClass : "", id);
        if (FAILED(hr)) {
            return hr;
        }
        void* buffer = nullptr;
        if (FAILED(hr = MAPIAllocateBuffer(static_cast<ULONG>(std::max<std::size_t>(1, id.size())),
                                           &buffer))) {
            return hr;
        }
        std::memcpy(buffer, id.data(), id.size());
        *cbEntryID = static_cast<ULONG>(id.size());
        *entryID = static_cast<BYTE*>(buffer);
        if (explicitClass != nullptr) {
            void* text = nullptr;
            if (FAILED(hr = MAPIAllocateBuffer(1, &text))) {
                MAPIFreeBuffer(buffer);
                return hr;
            }
            *explicitClass = static_cast<char*>(text);
        }
        return S_OK;
    }

    HRESULT StoreLogoff(ULONG*) override {
        return checkFault(faults(), "IMsgStore::StoreLogoff", label());
    }

protected:
    HRESULT loadProperties(PropertyBag& bag) override { return backend_->properties(bag); }

    std::span<const IID* const> interfaces() const override {
        static constexpr const IID* kIids[] = {&IID_IUnknown, &IID_IMAPIProp, &IID_IMsgStore};
        return kIids;
    }

private:
    std::shared_ptr<StoreBackend> backend_;
};

class AbContainer : public PropObject<IABContainer> {
public:
    AbContainer(std::shared_ptr<ContainerBackend> backend, std::shared_ptr<AddressBookBackend> book,
                Faults faults)
        : PropObject(std::move(faults)), backend_(std::move(backend)), book_(std::move(book)) {}

    HRESULT GetContentsTable(ULONG, IMAPITable** table) override {
        if (HRESULT hr = checkFault(faults(), "IMAPIContainer::GetContentsTable", label());
            FAILED(hr)) {
            return hr;
        }
        if (table == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        std::vector<PropertyBag> rows;
        if (HRESULT hr = backend_->contents(rows); FAILED(hr)) {
            return hr;
        }
        *table = newTable(std::move(rows), {PR_ENTRYID, PR_DISPLAY_NAME_A}, faults(),
                          "contents:" + label());
        return S_OK;
    }

    HRESULT GetHierarchyTable(ULONG flags, IMAPITable** table) override {
        if (HRESULT hr = checkFault(faults(), "IMAPIContainer::GetHierarchyTable", label());
            FAILED(hr)) {
            return hr;
        }
        if (table == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        std::vector<PropertyBag> rows;
        if (HRESULT hr = backend_->hierarchy((flags & CONVENIENT_DEPTH) != 0, rows); FAILED(hr)) {
            return hr;
        }
        *table = newTable(std::move(rows), {PR_ENTRYID, PR_DISPLAY_NAME_A, PR_DISPLAY_TYPE},
                          faults(), "hierarchy:" + label());
        return S_OK;
    }

    HRESULT OpenEntry(ULONG cbEntryID, const BYTE* entryID, const IID* iid, ULONG flags,
                      ULONG* objType, IUnknown** object) override;

protected:
    HRESULT loadProperties(PropertyBag& bag) override { return backend_->properties(bag); }

    std::span<const IID* const> interfaces() const override {
        static constexpr const IID* kIids[] = {&IID_IUnknown, &IID_IMAPIProp, &IID_IMAPIContainer,
                                               &IID_IABContainer};
        return kIids;
    }

private:
    std::shared_ptr<ContainerBackend> backend_;
    std::shared_ptr<AddressBookBackend> book_;
};

HRESULT openAddress(const std::shared_ptr<AddressBookBackend>& book, const Faults& faults,
                    const Bytes& entryId, const IID* iid, ULONG* objType, IUnknown** object) {
    OpenedAddress entry;
    if (HRESULT hr = book->open(entryId, entry); FAILED(hr)) {
        return hr;
    }
    if (entry.container) {
        if (objType != nullptr) {
            *objType = MAPI_ABCONT;
        }
        return handOut(new AbContainer(std::move(entry.container), book, faults), iid, object);
    }
    if (objType != nullptr) {
        *objType = MAPI_MAILUSER;
    }
    return handOut(new BagObject<IMailUser>(std::move(entry.user), faults), iid, object);
}

HRESULT AbContainer::OpenEntry(ULONG cbEntryID, const BYTE* entryID, const IID* iid, ULONG,
                               ULONG* objType, IUnknown** object) {
    if (HRESULT hr = checkFault(faults(), "IMAPIContainer::OpenEntry", label()); FAILED(hr)) {
        return hr;
    }
    if (object == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    return openAddress(book_, faults(), bytesOf(cbEntryID, entryID), iid, objType, object);
}

const SPropValue* displayNameOf(const ADRENTRY& entry) {
    for (ULONG i = 0; i < entry.cValues; ++i) {
        ULONG tag = entry.rgPropVals[i].ulPropTag;
        if (tag == PR_DISPLAY_NAME_A || tag == PR_DISPLAY_NAME_W) {
            return &entry.rgPropVals[i];
        }
    }
    return nullptr;
}

class AddressBook : public PropObject<IAddrBook> {
public:
    AddressBook(std::shared_ptr<AddressBookBackend> backend, Faults faults,
                std::shared_ptr<LastError> lastError)
        : PropObject(std::move(faults)), backend_(std::move(backend)),
          lastError_(std::move(lastError)) {}

    HRESULT OpenEntry(ULONG cbEntryID, const BYTE* entryID, const IID* iid, ULONG, ULONG* objType,
                      IUnknown** object) override {
        if (HRESULT hr = checkFault(faults(), "IAddrBook::OpenEntry", label()); FAILED(hr)) {
            return hr;
        }
        if (object == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        return openAddress(backend_, faults(), bytesOf(cbEntryID, entryID), iid, objType, object);
    }

    HRESULT ResolveName(ULONG_PTR, ULONG, const char*, ADRLIST* adrList) override {
        if (HRESULT hr = checkFault(faults(), "IAddrBook::ResolveName", label()); FAILED(hr)) {
            return hr;
        }
        if (adrList == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        HRESULT result = S_OK;
        for (ULONG i = 0; i < adrList->cEntries; ++i) {
            ADRENTRY& entry = adrList->aEntries[i];
            const SPropValue* name = displayNameOf(entry);
            if (name == nullptr) {
                result = MAPI_E_NOT_FOUND;
                continue;
            }
            PropertyBag found;
            HRESULT hr =
                backend_->resolve(PropertyBag()
                                      .set(name->ulPropTag, ownedFromPropValue(*name).value)
                                      .text(PR_DISPLAY_NAME_A),
                                  found);
            if (FAILED(hr)) {
                result = hr;
                continue;
            }
            if (FAILED(hr = replaceValues(entry, found))) {
                return hr;
            }
        }
        return result;
    }

    HRESULT Details(ULONG_PTR*, void*, void*, ULONG cbEntryID, const BYTE* entryID, void*, void*,
                    const char*, ULONG) override {
        if (HRESULT hr = checkFault(faults(), "IAddrBook::Details", label()); FAILED(hr)) {
            return hr;
        }
        std::string why;
        const HRESULT hr = backend_->details(bytesOf(cbEntryID, entryID), why);
        if (FAILED(hr)) {
            lastError_->set(hr, std::move(why));
        }
        return hr;
    }

protected:
    HRESULT loadProperties(PropertyBag& bag) override {
        bag.set(PR_DISPLAY_NAME_A, std::string("addressbook"));
        bag.set(PR_OBJECT_TYPE, LONG{MAPI_ADDRBOOK});
        return S_OK;
    }

    std::span<const IID* const> interfaces() const override {
        static constexpr const IID* kIids[] = {&IID_IUnknown, &IID_IMAPIProp};
        return kIids;
    }

private:
    static HRESULT replaceValues(ADRENTRY& entry, const PropertyBag& found) {
        const auto& props = found.all();
        void* buffer = nullptr;
        auto size = static_cast<ULONG>(std::max<std::size_t>(1, props.size()) * sizeof(SPropValue));
        if (HRESULT hr = MAPIAllocateBuffer(size, &buffer); FAILED(hr)) {
            return hr;
        }
        auto* values = static_cast<SPropValue*>(buffer);
        try {
            for (std::size_t i = 0; i < props.size(); ++i) {
                fillOwnedValue(props[i], props[i].tag, values[i], buffer);
            }
        } catch (const std::bad_alloc&) {
            MAPIFreeBuffer(buffer);
            return MAPI_E_NOT_ENOUGH_MEMORY;
        }
        MAPIFreeBuffer(entry.rgPropVals);
        entry.rgPropVals = values;
        entry.cValues = static_cast<ULONG>(props.size());
        return S_OK;
    }

    std::shared_ptr<AddressBookBackend> backend_;
    std::shared_ptr<LastError> lastError_;
};

class Session : public ComObject<IMAPISession> {
public:
    Session(std::shared_ptr<SessionBackend> backend, Faults faults)
        : backend_(std::move(backend)), faults_(std::move(faults)),
          profile_(backend_->profileName()) {}

    HRESULT GetMsgStoresTable(ULONG, IMAPITable** table) override {
        if (HRESULT hr = enter("IMAPISession::GetMsgStoresTable"); FAILED(hr)) {
            return hr;
        }
        if (table == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        std::vector<PropertyBag> rows;
        for (const auto& store : backend_->stores()) {
            PropertyBag row;
            if (HRESULT hr = store->properties(row); FAILED(hr)) {
                return hr;
            }
            rows.push_back(std::move(row));
        }
        *table = newTable(std::move(rows), {PR_ENTRYID, PR_DISPLAY_NAME_A, PR_MDB_PROVIDER},
                          faults_, "stores");
        return S_OK;
    }

    HRESULT OpenMsgStore(ULONG_PTR, ULONG cbEntryID, const BYTE* entryID, const IID*, ULONG,
                         IMsgStore** store) override {
        if (HRESULT hr = checkLoggedOn(); FAILED(hr)) {
            return hr;
        }
        if (store == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        Bytes wanted = bytesOf(cbEntryID, entryID);
        for (const auto& candidate : backend_->stores()) {
            PropertyBag props;
            if (FAILED(candidate->properties(props)) || props.binary(PR_ENTRYID) != wanted) {
                continue;
            }
            if (HRESULT hr = checkFault(faults_, "IMAPISession::OpenMsgStore", labelOf(props));
                FAILED(hr)) {
                return hr;
            }
            std::string why;
            if (HRESULT hr = candidate->available(why); FAILED(hr)) {
                lastError_->set(hr, std::move(why));
                return hr;
            }
            *store = newStore(candidate, faults_);
            return S_OK;
        }
        return MAPI_E_NOT_FOUND;
    }

    HRESULT OpenAddressBook(ULONG_PTR, const IID*, ULONG, IAddrBook** addressBook) override {
        if (HRESULT hr = enter("IMAPISession::OpenAddressBook"); FAILED(hr)) {
            return hr;
        }
        if (addressBook == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        auto book = backend_->addressBook();
        if (!book) {
            return MAPI_E_NO_SUPPORT;
        }
        *addressBook = newAddressBook(std::move(book), faults_, lastError_);
        return S_OK;
    }

    HRESULT OpenProfileSection(const MAPIUID* uid, const IID*, ULONG,
                               IProfSect** section) override {
        if (HRESULT hr = enter("IMAPISession::OpenProfileSection"); FAILED(hr)) {
            return hr;
        }
        if (uid == nullptr || section == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        if (std::memcmp(uid->ab, pbGlobalProfileSectionGuid.ab, sizeof(uid->ab)) != 0) {
            return MAPI_E_NOT_FOUND;
        }
        PropertyBag bag;
        bag.set(PR_PROFILE_NAME_A, profile_);
        bag.set(PR_DISPLAY_NAME_A, profile_);
        bag.set(PR_OBJECT_TYPE, LONG{MAPI_PROFSECT});
        *section = new BagObject<IProfSect>(std::move(bag), faults_);
        return S_OK;
    }

    HRESULT GetStatusTable(ULONG, IMAPITable** table) override {
        if (HRESULT hr = enter("IMAPISession::GetStatusTable"); FAILED(hr)) {
            return hr;
        }
        if (table == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        *table = newTable(backend_->statusRows(),
                          {PR_DISPLAY_NAME_A, PR_RESOURCE_TYPE, PR_OBJECT_TYPE, PR_STATUS_CODE},
                          faults_, "status");
        return S_OK;
    }

    HRESULT OpenEntry(ULONG cbEntryID, const BYTE* entryID, const IID* iid, ULONG, ULONG* objType,
                      IUnknown** object) override {
        if (HRESULT hr = enter("IMAPISession::OpenEntry"); FAILED(hr)) {
            return hr;
        }
        if (object == nullptr || entryID == nullptr || cbEntryID == 0) {
            return MAPI_E_INVALID_PARAMETER;
        }
        Bytes id = bytesOf(cbEntryID, entryID);
        HRESULT result = MAPI_E_UNKNOWN_ENTRYID;
        for (const auto& store : backend_->stores()) {
            OpenedEntry entry;
            HRESULT hr = store->open(id, entry);
            if (SUCCEEDED(hr)) {
                return objectForEntry(std::move(entry), store, faults_, iid, objType, object);
            }
            if (hr == MAPI_E_NOT_FOUND) {
                result = hr;
            }
        }
        if (auto book = backend_->addressBook()) {
            HRESULT hr = openAddress(book, faults_, id, iid, objType, object);
            if (SUCCEEDED(hr)) {
                return hr;
            }
            if (hr == MAPI_E_NOT_FOUND) {
                result = hr;
            }
        }
        return result;
    }

    HRESULT CompareEntryIDs(ULONG cbEntryID1, const BYTE* entryID1, ULONG cbEntryID2,
                            const BYTE* entryID2, ULONG, ULONG* result) override {
        if (HRESULT hr = enter("IMAPISession::CompareEntryIDs"); FAILED(hr)) {
            return hr;
        }
        if (result == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        *result = bytesOf(cbEntryID1, entryID1) == bytesOf(cbEntryID2, entryID2) ? 1 : 0;
        return S_OK;
    }

    HRESULT Logoff(ULONG_PTR, ULONG, ULONG) override {
        if (HRESULT hr = enter("IMAPISession::Logoff"); FAILED(hr)) {
            return hr;
        }
        loggedOff_ = true;
        return S_OK;
    }

    HRESULT GetLastError(HRESULT result, ULONG, MAPIERROR** error) override {
        if (error == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        *error = nullptr;
        const std::string text = lastError_->textFor(result);
        if (text.empty()) {
            return S_OK;
        }
        void* block = nullptr;
        if (HRESULT hr =
                MAPIAllocateBuffer(static_cast<ULONG>(sizeof(MAPIERROR) + text.size() + 1), &block);
            FAILED(hr)) {
            return hr;
        }
        auto* info = static_cast<MAPIERROR*>(block);
        info->ulVersion = 0;
        info->lpszError = static_cast<char*>(block) + sizeof(MAPIERROR);
        std::memcpy(info->lpszError, text.c_str(), text.size() + 1);
        info->lpszComponent = nullptr;
        info->ulLowLevelError = 0;
        info->ulContext = 0;
        *error = info;
        return S_OK;
    }

protected:
    std::span<const IID* const> interfaces() const override {
        static constexpr const IID* kIids[] = {&IID_IUnknown};
        return kIids;
    }

private:
    HRESULT checkLoggedOn() const { return loggedOff_ ? MAPI_E_END_OF_SESSION : S_OK; }

    HRESULT enter(std::string_view call) {
        if (HRESULT hr = checkLoggedOn(); FAILED(hr)) {
            return hr;
        }
        return checkFault(faults_, call, profile_);
    }

    std::shared_ptr<SessionBackend> backend_;
    Faults faults_;
    std::string profile_;
    std::atomic<bool> loggedOff_{false};
    // Shared with the address books it opens.
    std::shared_ptr<LastError> lastError_ = std::make_shared<LastError>();
};

class ProfAdmin : public ComObject<IProfAdmin> {
public:
    ProfAdmin(std::vector<PropertyBag> profiles, Faults faults)
        : profiles_(std::move(profiles)), faults_(std::move(faults)) {}

    HRESULT GetProfileTable(ULONG, IMAPITable** table) override {
        if (HRESULT hr = checkFault(faults_, "IProfAdmin::GetProfileTable", "profiles");
            FAILED(hr)) {
            return hr;
        }
        if (table == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        *table = newTable(profiles_, {PR_DISPLAY_NAME_A, PR_DEFAULT_PROFILE}, faults_, "profiles");
        return S_OK;
    }

protected:
    std::span<const IID* const> interfaces() const override {
        static constexpr const IID* kIids[] = {&IID_IUnknown};
        return kIids;
    }

private:
    std::vector<PropertyBag> profiles_;
    Faults faults_;
};

} // namespace

HRESULT checkFault(const Faults& faults, std::string_view call, std::string_view object,
                   const SPropTagArray* tags) {
    if (!faults) {
        return S_OK;
    }
    CallSite site;
    site.call = call;
    site.object = object;
    if (tags != nullptr) {
        site.propTags = tags->aulPropTag;
        site.propTagCount = tags->cValues;
    }
    return faults->check(site);
}

NOTIFICATION ObjectNotice::notification() {
    auto size = [](const Bytes& b) { return static_cast<ULONG>(b.size()); };
    auto data = [](Bytes& b) { return b.empty() ? nullptr : b.data(); };
    NOTIFICATION out{};
    out.ulEventType = eventType;
    OBJECT_NOTIFICATION& object = out.info.obj;
    object.ulObjType = objectType;
    object.cbEntryID = size(entryId);
    object.lpEntryID = data(entryId);
    object.cbParentID = size(parentId);
    object.lpParentID = data(parentId);
    object.cbOldID = size(oldId);
    object.lpOldID = data(oldId);
    object.cbOldParentID = size(oldParentId);
    object.lpOldParentID = data(oldParentId);
    return out;
}

std::string labelOf(const PropertyBag& bag) {
    if (bag.find(PR_SUBJECT_A) != nullptr) {
        return bag.text(PR_SUBJECT_A);
    }
    return bag.text(PR_DISPLAY_NAME_A);
}

IMessage* newMessage(std::shared_ptr<MessageBackend> backend, Faults faults) {
    return new Message(std::move(backend), std::move(faults));
}

IMAPIFolder* newFolder(std::shared_ptr<FolderBackend> backend, std::shared_ptr<StoreBackend> store,
                       Faults faults) {
    return new Folder(std::move(backend), std::move(store), std::move(faults));
}

IMsgStore* newStore(std::shared_ptr<StoreBackend> backend, Faults faults) {
    return new Store(std::move(backend), std::move(faults));
}

IAddrBook* newAddressBook(std::shared_ptr<AddressBookBackend> backend, Faults faults,
                          std::shared_ptr<LastError> lastError) {
    return new AddressBook(std::move(backend), std::move(faults), std::move(lastError));
}

IMAPISession* newSession(std::shared_ptr<SessionBackend> backend, Faults faults) {
    return new Session(std::move(backend), std::move(faults));
}

IProfAdmin* newProfAdmin(std::vector<PropertyBag> profiles, Faults faults) {
    return new ProfAdmin(std::move(profiles), std::move(faults));
}

} // namespace orvane::platform::mapi::engine
