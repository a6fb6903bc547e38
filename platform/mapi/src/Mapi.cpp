#include "orvane/platform/mapi/Mapi.h"

#include "orvane/platform/mapi/IMAPIProp.h"
#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IMAPITable.h"
#include "orvane/platform/mapi/IProfAdmin.h"
#include "orvane/platform/mapi/PropertyTags.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vestrel/HexDigits.h>

namespace orvane::platform::mapi {

namespace {

// Every buffer starts with this header; MAPIAllocateMore links its buffers
// to the first one, which frees the chain.
struct alignas(std::max_align_t) BufferHeader {
    BufferHeader* next;
};

std::mutex gStateLock;
std::shared_ptr<Provider> gInstalled;
std::shared_ptr<Provider> gActive;
int gInitCount = 0;

std::shared_ptr<Provider> activeProvider() {
    std::lock_guard lock(gStateLock);
    return gInitCount > 0 ? gActive : nullptr;
}

BufferHeader* headerOf(void* buffer) {
    return static_cast<BufferHeader*>(buffer) - 1;
}

void* newBuffer(ULONG cb) {
    void* raw = std::calloc(1, sizeof(BufferHeader) + cb);
    if (raw == nullptr) {
        return nullptr;
    }
    return static_cast<BufferHeader*>(raw) + 1;
}

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifference = 116444736000000000LL;

} // namespace

void installProvider(std::shared_ptr<Provider> provider) {
    std::lock_guard lock(gStateLock);
    gInstalled = std::move(provider);
}

HRESULT MAPIInitialize(const MAPIINIT_0* init) {
    if (init != nullptr && init->ulVersion != MAPI_INIT_VERSION) {
        return MAPI_E_VERSION;
    }
    std::lock_guard lock(gStateLock);
    auto provider = gInitCount == 0 ? gInstalled : gActive;
    if (!provider) {
        return MAPI_E_UNCONFIGURED;
    }
    if (HRESULT hr = provider->initialize(); FAILED(hr)) {
        return hr;
    }
    gActive = provider;
    ++gInitCount;
    return S_OK;
}

void MAPIUninitialize() {
    std::lock_guard lock(gStateLock);
    if (gInitCount > 0 && --gInitCount == 0) {
        gActive.reset();
    }
}

HRESULT MAPILogonEx(ULONG_PTR, const char* profileName, const char*, ULONG flags,
                    IMAPISession** session) {
    if (session == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    auto provider = activeProvider();
    if (!provider) {
        return MAPI_E_NOT_INITIALIZED;
    }
    return provider->logon(profileName != nullptr ? profileName : "", flags, session);
}

HRESULT MAPIAdminProfiles(ULONG, IProfAdmin** admin) {
    if (admin == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    auto provider = activeProvider();
    if (!provider) {
        return MAPI_E_NOT_INITIALIZED;
    }
    return provider->adminProfiles(admin);
}

HRESULT MAPIAllocateBuffer(ULONG cb, void** buffer) {
    if (buffer == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    *buffer = newBuffer(cb);
    return *buffer == nullptr ? MAPI_E_NOT_ENOUGH_MEMORY : S_OK;
}

HRESULT MAPIAllocateMore(ULONG cb, void* parent, void** buffer) {
    if (buffer == nullptr || parent == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    void* fresh = newBuffer(cb);
    if (fresh == nullptr) {
        return MAPI_E_NOT_ENOUGH_MEMORY;
    }
    BufferHeader* head = headerOf(parent);
    headerOf(fresh)->next = head->next;
    head->next = headerOf(fresh);
    *buffer = fresh;
    return S_OK;
}

ULONG MAPIFreeBuffer(void* buffer) {
    if (buffer == nullptr) {
        return 0;
    }
    BufferHeader* header = headerOf(buffer);
    while (header != nullptr) {
        BufferHeader* next = header->next;
        std::free(header);
        header = next;
    }
    return 0;
}

void FreeProws(SRowSet* rows) {
    if (rows == nullptr) {
        return;
    }
    for (ULONG i = 0; i < rows->cRows; ++i) {
        MAPIFreeBuffer(rows->aRow[i].lpProps);
    }
    MAPIFreeBuffer(rows);
}

void FreePadrlist(ADRLIST* list) {
    if (list == nullptr) {
        return;
    }
    for (ULONG i = 0; i < list->cEntries; ++i) {
        MAPIFreeBuffer(list->aEntries[i].rgPropVals);
    }
    MAPIFreeBuffer(list);
}

HRESULT allocateAdrList(ULONG entries, ADRLIST** list) {
    void* buffer = nullptr;
    HRESULT hr = MAPIAllocateBuffer(sizeof(ADRLIST) + entries * sizeof(ADRENTRY), &buffer);
    if (FAILED(hr)) {
        return hr;
    }
    auto* adrList = static_cast<ADRLIST*>(buffer);
    adrList->cEntries = entries;
    adrList->aEntries = reinterpret_cast<ADRENTRY*>(adrList + 1);
    *list = adrList;
    return S_OK;
}

HRESULT HrGetOneProp(IMAPIProp* object, ULONG propTag, SPropValue** value) {
    if (object == nullptr || value == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    const ULONG tags[] = {propTag};
    SPropTagArray tagArray{1, tags};
    ULONG count = 0;
    SPropValue* values = nullptr;
    HRESULT hr = object->GetProps(&tagArray, 0, &count, &values);
    if (FAILED(hr)) {
        return hr;
    }
    if (count != 1 || PROP_TYPE(values[0].ulPropTag) == PT_ERROR) {
        HRESULT code = count == 1 ? values[0].Value.err : MAPI_E_NOT_FOUND;
        MAPIFreeBuffer(values);
        return code;
    }
    *value = values;
    return S_OK;
}

HRESULT HrQueryAllRows(IMAPITable* table, const SPropTagArray* columns,
                       const SRestriction* restriction, const SSortOrderSet* sortOrder,
                       LONG maxRows, SRowSet** rows) {
    if (table == nullptr || rows == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    HRESULT hr = S_OK;
    if (columns != nullptr && FAILED(hr = table->SetColumns(columns, TBL_BATCH))) {
        return hr;
    }
    if (restriction != nullptr && FAILED(hr = table->Restrict(restriction, TBL_BATCH))) {
        return hr;
    }
    if (sortOrder != nullptr && FAILED(hr = table->SortTable(sortOrder, TBL_BATCH))) {
        return hr;
    }
    if (FAILED(hr = table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr))) {
        return hr;
    }
    ULONG count = 0;
    if (FAILED(hr = table->GetRowCount(0, &count))) {
        return hr;
    }
    if (maxRows > 0 && count > static_cast<ULONG>(maxRows)) {
        count = static_cast<ULONG>(maxRows);
    }
    return table->QueryRows(static_cast<LONG>(count), 0, rows);
}

const SPropValue* PpropFindProp(const SPropValue* values, ULONG count, ULONG propTag) {
    if (values == nullptr) {
        return nullptr;
    }
    for (ULONG i = 0; i < count; ++i) {
        bool sameId = PROP_ID(values[i].ulPropTag) == PROP_ID(propTag);
        if (sameId && (PROP_TYPE(propTag) == PT_UNSPECIFIED || values[i].ulPropTag == propTag)) {
            return &values[i];
        }
    }
    return nullptr;
}

void HexFromBin(const BYTE* bytes, int cb, char* text) {
    for (int i = 0; i < cb; ++i) {
        *text++ = vestrel::kHexDigitsUpper[bytes[i] >> 4];
        *text++ = vestrel::kHexDigitsUpper[bytes[i] & 0x0F];
    }
    *text = '\0';
}

bool FBinFromHex(const char* text, BYTE* bytes) {
    if (text == nullptr) {
        return false;
    }
    std::size_t length = std::strlen(text);
    if (length % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < length; i += 2) {
        int high = vestrel::hexDigitValue(text[i]);
        int low = vestrel::hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes[i / 2] = static_cast<BYTE>(high << 4 | low);
    }
    return true;
}

FILETIME fileTimeFromUnixSeconds(std::int64_t seconds) {
    auto ticks = static_cast<ULONGLONG>(seconds * 10000000LL + kEpochDifference);
    return FILETIME{static_cast<ULONG>(ticks & 0xFFFFFFFFu), static_cast<ULONG>(ticks >> 32)};
}

std::int64_t unixSecondsFromFileTime(const FILETIME& time) {
    auto ticks = static_cast<std::int64_t>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
                                           time.dwLowDateTime);
    return (ticks - kEpochDifference) / 10000000LL;
}

} // namespace orvane::platform::mapi
