#include "orvane/platform/mapi/memory/MemoryAddressBook.h"

#include "MemoryAddressBookBackend.h"

#include <algorithm>
#include <vestrel/TextEncoding.h>
#include <vestrel/WideText.h>

namespace orvane::platform::mapi::memory {

namespace {

using Container = MemoryAddressBook::Container;

Bytes addressId(ULONG number) {
    return Bytes{'M',
                 'E',
                 'M',
                 'A',
                 static_cast<BYTE>(number >> 24),
                 static_cast<BYTE>(number >> 16),
                 static_cast<BYTE>(number >> 8),
                 static_cast<BYTE>(number)};
}

std::u16string folded(const std::string& text) {
    return vestrel::toLowerCopy(vestrel::fromNarrow(text, vestrel::kEncodingUtf8));
}

class ContainerBackend : public engine::ContainerBackend {
public:
    ContainerBackend(std::shared_ptr<MemoryAddressBook> book, std::shared_ptr<Container> container)
        : book_(std::move(book)), container_(std::move(container)) {}

    HRESULT properties(PropertyBag& out) override {
        std::lock_guard lock(book_->lock());
        out = container_->props;
        return S_OK;
    }

    HRESULT hierarchy(bool deep, std::vector<PropertyBag>& out) override {
        std::lock_guard lock(book_->lock());
        collect(*container_, deep, out);
        return S_OK;
    }

    HRESULT contents(std::vector<PropertyBag>& out) override {
        std::lock_guard lock(book_->lock());
        for (const auto& [user, row] : container_->entries) {
            out.push_back(row);
        }
        return S_OK;
    }

private:
    static void collect(const Container& container, bool deep, std::vector<PropertyBag>& out) {
        for (const auto& child : container.children) {
            out.push_back(child->props);
            if (deep) {
                collect(*child, deep, out);
            }
        }
    }

    std::shared_ptr<MemoryAddressBook> book_;
    std::shared_ptr<Container> container_;
};

class AddressBookBackend : public engine::AddressBookBackend {
public:
    explicit AddressBookBackend(std::shared_ptr<MemoryAddressBook> book) : book_(std::move(book)) {}

    HRESULT open(const Bytes& entryId, engine::OpenedAddress& out) override {
        std::lock_guard lock(book_->lock());
        if (entryId.empty()) {
            out.container = std::make_shared<ContainerBackend>(book_, rootOf());
            return S_OK;
        }
        return find(rootOf(), entryId, out);
    }

    HRESULT resolve(const std::string& displayName, PropertyBag& out) override {
        std::lock_guard lock(book_->lock());
        std::vector<const PropertyBag*> found;
        std::u16string wanted = folded(displayName);
        collectNamed(*rootOf(), wanted, found);
        if (found.empty()) {
            return MAPI_E_NOT_FOUND;
        }
        if (found.size() > 1) {
            return MAPI_E_AMBIGUOUS_RECIP;
        }
        out = *found.front();
        return S_OK;
    }

    HRESULT details(const Bytes& entryId, std::string&) override {
        engine::OpenedAddress entry;
        if (HRESULT hr = open(entryId, entry); FAILED(hr)) {
            return hr;
        }
        book_->recordDetails(entryId);
        return S_OK;
    }

private:
    std::shared_ptr<Container> rootOf() {
        // The root is shared for the lifetime of the book.
        return std::shared_ptr<Container>(book_, &book_->root());
    }

    HRESULT find(const std::shared_ptr<Container>& container, const Bytes& id,
                 engine::OpenedAddress& out) {
        for (const auto& child : container->children) {
            if (child->props.binary(PR_ENTRYID) == id) {
                out.container = std::make_shared<ContainerBackend>(book_, child);
                return S_OK;
            }
            if (SUCCEEDED(find(child, id, out))) {
                return S_OK;
            }
        }
        for (const auto& [user, row] : container->entries) {
            if (user.binary(PR_ENTRYID) == id) {
                out.user = user;
                return S_OK;
            }
        }
        return MAPI_E_NOT_FOUND;
    }

    static void collectNamed(const Container& container, const std::u16string& wanted,
                             std::vector<const PropertyBag*>& found) {
        for (const auto& entry : container.entries) {
            const PropertyBag& user = entry.first;
            bool named = folded(user.text(PR_DISPLAY_NAME_A)) == wanted ||
                         folded(entry.second.text(PR_DISPLAY_NAME_A)) == wanted;
            bool seen = std::any_of(found.begin(), found.end(), [&](const PropertyBag* p) {
                return p->binary(PR_ENTRYID) == user.binary(PR_ENTRYID);
            });
            if (named && !seen) {
                found.push_back(&user);
            }
        }
        for (const auto& child : container.children) {
            collectNamed(*child, wanted, found);
        }
    }

    std::shared_ptr<MemoryAddressBook> book_;
};

} // namespace

MemoryAddressBook::MemoryAddressBook() : root_(std::make_shared<Container>()) {
    root_->props.set(PR_ENTRYID, Bytes{})
        .set(PR_DISPLAY_NAME_A, std::string())
        .set(PR_OBJECT_TYPE, LONG{MAPI_ABCONT});
}

MemoryAddressBook::Container&
MemoryAddressBook::addContainer(Container& parent, const std::string& name, ULONG displayType) {
    std::lock_guard lock(lock_);
    auto container = std::make_shared<Container>();
    container->props.set(PR_ENTRYID, addressId(nextId_++))
        .set(PR_DISPLAY_NAME_A, name)
        .set(PR_DISPLAY_TYPE, static_cast<LONG>(displayType))
        .set(PR_OBJECT_TYPE, LONG{MAPI_ABCONT});
    parent.children.push_back(container);
    return *container;
}

PropertyBag& MemoryAddressBook::addUser(Container& container, const std::string& displayName,
                                        const std::string& address,
                                        std::vector<std::string> proxyAddresses,
                                        const std::string& listedAs) {
    std::lock_guard lock(lock_);
    PropertyBag user;
    user.set(PR_ENTRYID, addressId(nextId_++))
        .set(PR_DISPLAY_NAME_A, displayName)
        .set(PR_ADDRTYPE_A, std::string("SMTP"))
        .set(PR_EMAIL_ADDRESS_A, address)
        .set(PR_DISPLAY_TYPE, LONG{DT_MAILUSER})
        .set(PR_OBJECT_TYPE, LONG{MAPI_MAILUSER});
    if (!proxyAddresses.empty()) {
        user.set(PR_EMS_AB_PROXY_ADDRESSES, std::move(proxyAddresses));
    }
    PropertyBag row = user;
    if (!listedAs.empty()) {
        row.set(PR_DISPLAY_NAME_A, listedAs);
    }
    container.entries.emplace_back(std::move(user), std::move(row));
    return container.entries.back().first;
}

std::vector<Bytes> MemoryAddressBook::shownDetails() const {
    std::lock_guard lock(lock_);
    return shown_;
}

void MemoryAddressBook::recordDetails(const Bytes& entryId) {
    std::lock_guard lock(lock_);
    shown_.push_back(entryId);
}

std::shared_ptr<engine::AddressBookBackend>
makeAddressBookBackend(std::shared_ptr<MemoryAddressBook> book) {
    return std::make_shared<AddressBookBackend>(std::move(book));
}

} // namespace orvane::platform::mapi::memory
