#include "orvane/mailweir/AddressBookService.h"

#include <cstring>
#include <orvane/platform/mapi/IAddrBook.h>
#include <orvane/platform/mapi/IMAPIContainer.h>
#include <orvane/platform/mapi/IMAPIProp.h>
#include <orvane/platform/mapi/IMAPITable.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/WideText.h>

namespace orvane {

using namespace platform::mapi;

namespace {

std::u16string folded(std::string_view text) {
    return vestrel::toLowerCopy(vestrel::fromNarrow(text, vestrel::kEncodingUtf8));
}

bool sameText(std::string_view a, std::string_view b) {
    return folded(a) == folded(b);
}

// The address itself, or with "smtp:" before it, as an entry holds it.
bool isAddress(std::string_view value, const std::string& address) {
    return sameText(value, address) || sameText(value, "smtp:" + address);
}

// Whether the row lists the address among the entry's own addresses: a card
// is the person's whatever name their mail gives them.
bool rowHoldsAddress(const SRow& row, const std::string& address) {
    const SPropValue& email = row.lpProps[2];
    if (email.ulPropTag == PR_EMAIL_ADDRESS_A && isAddress(email.Value.lpszA, address)) {
        return true;
    }
    const SPropValue& proxies = row.lpProps[3];
    if (proxies.ulPropTag != PR_EMS_AB_PROXY_ADDRESSES) {
        return false;
    }
    for (ULONG i = 0; i < proxies.Value.MVszA.cValues; ++i) {
        if (isAddress(proxies.Value.MVszA.lppszA[i], address)) {
            return true;
        }
    }
    return false;
}

// An address list of one entry holding the name, for ResolveName.
HRESULT resolveName(IAddrBook* book, const std::string& name, AdrListHolder& list) {
    HRESULT hr = allocateAdrList(1, list.out());
    if (FAILED(hr)) {
        return hr;
    }
    void* value = nullptr;
    if (FAILED(hr = MAPIAllocateBuffer(sizeof(SPropValue), &value))) {
        return hr;
    }
    list->aEntries[0].rgPropVals = static_cast<SPropValue*>(value);
    list->aEntries[0].cValues = 1;
    void* text = nullptr;
    if (FAILED(hr = MAPIAllocateMore(static_cast<ULONG>(name.size() + 1), value, &text))) {
        return hr;
    }
    std::memcpy(text, name.c_str(), name.size() + 1);
    list->aEntries[0].rgPropVals[0].ulPropTag = PR_DISPLAY_NAME_A;
    list->aEntries[0].rgPropVals[0].Value.lpszA = static_cast<char*>(text);
    return book->ResolveName(0, 0, nullptr, list.get());
}

} // namespace

HRESULT EntryIdBuffer::assign(ULONG count, const BYTE* bytes) {
    MAPIFreeBuffer(lpb);
    lpb = nullptr;
    cb = 0;
    void* buffer = nullptr;
    HRESULT hr = MAPIAllocateBuffer(count, &buffer);
    if (FAILED(hr)) {
        return hr;
    }
    if (count > 0) {
        std::memcpy(buffer, bytes, count);
    }
    lpb = static_cast<BYTE*>(buffer);
    cb = count;
    return S_OK;
}

HRESULT AddressBookService::findEntryId(const std::u16string& name, const std::u16string& address,
                                        EntryIdBuffer& out) {
    std::string narrowName = vestrel::toNarrow(name, vestrel::kEncodingUtf8);
    std::string narrowAddress = vestrel::toNarrow(address, vestrel::kEncodingUtf8);
    HRESULT hr = MAPI_E_NOT_FOUND;
    try {
        hr = resolvePath(narrowName, narrowAddress, out);
        if (SUCCEEDED(hr)) {
            return hr;
        }
        hr = searchPath(narrowName, narrowAddress, out);
    } catch (...) {
        // The last result obtained stands.
    }
    return hr;
}

HRESULT AddressBookService::resolvePath(const std::string& name, const std::string& address,
                                        EntryIdBuffer& out) {
    MapiRef<IAddrBook> book;
    HRESULT hr = session_->OpenAddressBook(0, nullptr, AB_NO_DIALOG, book.out());
    if (FAILED(hr)) {
        return hr;
    }
    AdrListHolder list;
    if (FAILED(hr = resolveName(book.get(), name, list))) {
        return hr;
    }
    const ADRENTRY& entry = list->aEntries[0];
    const SPropValue* id = PpropFindProp(entry.rgPropVals, entry.cValues, PR_ENTRYID);
    if (id == nullptr) {
        return MAPI_E_NOT_FOUND;
    }
    if (FAILED(hr = out.assign(id->Value.bin.cb, id->Value.bin.lpb))) {
        return hr;
    }
    return addressMatches(id->Value.bin, address) ? S_OK : MAPI_E_NOT_FOUND;
}

HRESULT AddressBookService::searchPath(const std::string& name, const std::string& address,
                                       EntryIdBuffer& out) {
    MapiRef<IAddrBook> book;
    HRESULT hr = session_->OpenAddressBook(0, nullptr, AB_NO_DIALOG, book.out());
    if (FAILED(hr)) {
        return hr;
    }
    MapiRef<IMAPIContainer> root;
    ULONG type = 0;
    if (FAILED(hr = book->OpenEntry(0, nullptr, nullptr, 0, &type, root.outAs<IUnknown>()))) {
        return hr;
    }
    MapiRef<IMAPITable> containers;
    if (FAILED(hr = root->GetHierarchyTable(CONVENIENT_DEPTH, containers.out()))) {
        return hr;
    }
    // The containers of the mail client's own contact folders.
    SPropValue notSpecific{PR_DISPLAY_TYPE, 0, {}};
    notSpecific.Value.l = static_cast<LONG>(DT_NOT_SPECIFIC);
    SRestriction onlyContacts{};
    onlyContacts.rt = RES_PROPERTY;
    onlyContacts.res.resProperty = {RELOP_EQ, PR_DISPLAY_TYPE, &notSpecific};
    const ULONG columns[] = {PR_ENTRYID, PR_DISPLAY_TYPE, PR_DISPLAY_NAME_A};
    SPropTagArray tags{3, columns};
    RowSetHolder rows;
    if (FAILED(
            hr = HrQueryAllRows(containers.get(), &tags, &onlyContacts, nullptr, 0, rows.out()))) {
        return hr;
    }
    hr = MAPI_E_NOT_FOUND;
    for (ULONG i = 0; i < rows->cRows; ++i) {
        const SPropValue& id = rows->aRow[i].lpProps[0];
        if (id.ulPropTag != PR_ENTRYID) {
            continue;
        }
        MapiRef<IMAPIContainer> container;
        hr = book->OpenEntry(id.Value.bin.cb, id.Value.bin.lpb, nullptr, 0, &type,
                             container.outAs<IUnknown>());
        if (FAILED(hr)) {
            continue;
        }
        hr = searchContainer(container.get(), name, address, out);
        if (SUCCEEDED(hr)) {
            return hr;
        }
    }
    return hr;
}

HRESULT AddressBookService::searchContainer(IMAPIContainer* container, const std::string& name,
                                            const std::string& address, EntryIdBuffer& out) {
    // A contact folder lists a contact's address entry as "Name (address)".
    std::string key = name + " (" + address + ")";
    MapiRef<IMAPITable> table;
    HRESULT hr = container->GetContentsTable(0, table.out());
    if (FAILED(hr)) {
        return hr;
    }
    const ULONG columns[] = {PR_ENTRYID, PR_DISPLAY_NAME_A, PR_EMAIL_ADDRESS_A,
                             PR_EMS_AB_PROXY_ADDRESSES};
    SPropTagArray tags{4, columns};
    if (FAILED(hr = table->SetColumns(&tags, 0)) ||
        FAILED(hr = table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr))) {
        return hr;
    }
    std::u16string wantedName = folded(name);
    for (;;) {
        RowSetHolder rows;
        if (FAILED(hr = table->QueryRows(1, 0, rows.out()))) {
            return hr;
        }
        if (rows->cRows == 0) {
            return MAPI_E_NOT_FOUND;
        }
        const SRow& row = rows->aRow[0];
        const SPropValue& id = row.lpProps[0];
        const SPropValue& display = row.lpProps[1];
        if (display.ulPropTag != PR_DISPLAY_NAME_A || id.ulPropTag != PR_ENTRYID) {
            continue;
        }
        // The "Name (address)" form names the address itself, so it needs no
        // look at the entry; it is tested first because it also begins with
        // the name.
        std::u16string shown = folded(display.Value.lpszA);
        bool matches = sameText(display.Value.lpszA, key) ||
                       (shown.compare(0, wantedName.size(), wantedName) == 0 &&
                        addressMatches(id.Value.bin, address)) ||
                       rowHoldsAddress(row, address);
        if (matches) {
            return out.assign(id.Value.bin.cb, id.Value.bin.lpb);
        }
    }
}

bool AddressBookService::addressMatches(const SBinary& entryId, const std::string& address) {
    MapiRef<IMAPIProp> entry;
    ULONG type = 0;
    if (FAILED(session_->OpenEntry(entryId.cb, entryId.lpb, nullptr, MAPI_DEFERRED_ERRORS, &type,
                                   entry.outAs<IUnknown>()))) {
        return false;
    }
    MAPIBufferHolder<SPropValue> email;
    if (SUCCEEDED(HrGetOneProp(entry.get(), PR_EMAIL_ADDRESS_A, email.out()))) {
        std::string value = email->Value.lpszA;
        if (sameText("smtp:" + value, address) || sameText(value, address)) {
            return true;
        }
    }
    MAPIBufferHolder<SPropValue> proxies;
    if (FAILED(HrGetOneProp(entry.get(), PR_EMS_AB_PROXY_ADDRESSES, proxies.out()))) {
        return false;
    }
    for (ULONG i = 0; i < proxies->Value.MVszA.cValues; ++i) {
        if (isAddress(proxies->Value.MVszA.lppszA[i], address)) {
            return true;
        }
    }
    return false;
}

HRESULT AddressBookService::showDetails(const EntryIdBuffer& entryId, std::u16string& why) {
    why.clear();
    MapiRef<IAddrBook> book;
    HRESULT hr = session_->OpenAddressBook(0, nullptr, AB_NO_DIALOG, book.out());
    if (FAILED(hr)) {
        return hr;
    }
    ULONG_PTR window = 0;
    hr = book->Details(&window, nullptr, nullptr, entryId.cb, entryId.lpb, nullptr, nullptr,
                       nullptr, DIALOG_MODAL);
    MAPIBufferHolder<MAPIERROR> info;
    if (FAILED(hr) && SUCCEEDED(session_->GetLastError(hr, 0, info.out())) &&
        info.get() != nullptr && info->lpszError != nullptr) {
        why = vestrel::fromNarrow(info->lpszError, vestrel::kEncodingUtf8);
    }
    return hr;
}

} // namespace orvane
