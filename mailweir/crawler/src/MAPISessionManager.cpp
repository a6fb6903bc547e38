#include "orvane/mailweir/MAPISessionManager.h"

#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"

#include <mutex>
#include <orvane/platform/mapi/IMAPISession.h>
#include <orvane/platform/mapi/IMAPITable.h>
#include <orvane/platform/mapi/IProfAdmin.h>
#include <orvane/platform/mapi/IProfSect.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <vestrel/TextEncoding.h>

namespace orvane {

using namespace platform::mapi;

namespace {

// The Part leaves this state unguarded although the session and the
// default profile are read and written from several Java threads; one
// lock keeps those reads and writes apart.
std::recursive_mutex gStateLock;
IMAPISession* gSession = nullptr;
std::u16string gProfileName;
std::u16string gDefaultProfileName;
bool gInitialized = false;

const Logger& logger() {
    static const Logger kLogger("orvane.Mailweir.MAPISessionManager");
    return kLogger;
}

constexpr MAPIINIT_0 kInit{MAPI_INIT_VERSION, MAPI_MULTITHREAD_NOTIFICATIONS};

std::string narrowProfile(const std::u16string& name) {
    return vestrel::toNarrow(name, vestrel::kEncodingUtf8);
}

std::u16string wideProfile(const char* name) {
    return vestrel::fromNarrow(name != nullptr ? name : "", vestrel::kEncodingUtf8);
}

// The profile table read into names; MAPIInitialize and MAPIUninitialize
// are the caller's.
vestrel::BaseError* readProfiles(std::u16string& names) {
    static const std::u16string kObject = u"MAPIAdminProfiles";
    MapiRef<IProfAdmin> admin;
    HRESULT hr = MAPIAdminProfiles(0, admin.out());
    if (FAILED(hr)) {
        return newMAPIError(hr, errBadAdminProfile, kObject);
    }
    MapiRef<IMAPITable> table;
    if (FAILED(hr = admin->GetProfileTable(0, table.out()))) {
        return newMAPIError(hr, errBadMAPINoProfile, kObject);
    }
    ULONG count = 0;
    if (FAILED(hr = table->GetRowCount(0, &count))) {
        return newMAPIError(hr, errBadMAPIProfileRowCount, kObject);
    }
    const ULONG columns[] = {PR_DISPLAY_NAME_A, PR_DEFAULT_PROFILE};
    SPropTagArray tags{2, columns};
    if (FAILED(hr = table->SetColumns(&tags, 0))) {
        return newMAPIError(hr, errBadMAPIQueryRows, kObject);
    }
    RowSetHolder rows;
    if (FAILED(hr = table->QueryRows(static_cast<LONG>(count), 0, rows.out()))) {
        return newMAPIError(hr, errBadMAPIQueryRows, kObject);
    }
    for (ULONG i = 0; i < rows->cRows; ++i) {
        const SRow& row = rows->aRow[i];
        std::u16string name = row.lpProps[0].ulPropTag == PR_DISPLAY_NAME_A
                                  ? wideProfile(row.lpProps[0].Value.lpszA)
                                  : std::u16string();
        if (i > 0) {
            names += u';';
        }
        names += name;
        if (row.lpProps[1].ulPropTag == PR_DEFAULT_PROFILE && row.lpProps[1].Value.b != 0) {
            std::lock_guard lock(gStateLock);
            gDefaultProfileName = name;
        }
    }
    return nullptr;
}

} // namespace

vestrel::BaseError* MAPISessionManager::initialize(const std::u16string& profileName) {
    HRESULT hr = MAPIInitialize(&kInit);
    if (FAILED(hr)) {
        return newMAPIError(hr, errBadMAPIInit, profileName);
    }
    std::lock_guard lock(gStateLock);
    gProfileName = profileName;
    gInitialized = true;
    return nullptr;
}

void MAPISessionManager::uninitialize() {
    std::lock_guard lock(gStateLock);
    logoff();
    if (gInitialized) {
        MAPIUninitialize();
    }
    gProfileName.clear();
    gInitialized = false;
}

vestrel::BaseError* MAPISessionManager::logon() {
    std::lock_guard lock(gStateLock);
    if (gSession != nullptr) {
        return nullptr;
    }
    logger().debug(u"Mailweir: getting MAPI Session");
    std::string profile = narrowProfile(gProfileName);
    IMAPISession* session = nullptr;
    HRESULT hr = MAPILogonEx(0, profile.c_str(), nullptr,
                             MAPI_LOGON_UI | MAPI_EXPLICIT_PROFILE | MAPI_USE_DEFAULT, &session);
    if (FAILED(hr)) {
        gSession = nullptr;
        return newMAPIError(hr, errBadMAPILogOn, gProfileName);
    }
    gSession = session;
    return nullptr;
}

void MAPISessionManager::logoff() {
    std::lock_guard lock(gStateLock);
    if (gSession == nullptr) {
        return;
    }
    gSession->Logoff(0, 0, 0);
    gSession->Release();
    gSession = nullptr;
}

vestrel::BaseError* MAPISessionManager::getSession(IMAPISession*& session) {
    std::lock_guard lock(gStateLock);
    session = gSession;
    return nullptr;
}

bool MAPISessionManager::isMAPIInitialized() {
    std::lock_guard lock(gStateLock);
    return gInitialized;
}

std::u16string MAPISessionManager::getProfileName() {
    std::lock_guard lock(gStateLock);
    return gProfileName;
}

vestrel::BaseError* MAPISessionManager::getProfiles(std::u16string& names) {
    names.clear();
    HRESULT hr = MAPIInitialize(&kInit);
    if (FAILED(hr)) {
        return newMAPIError(hr, errBadMAPIInit, u"MAPI");
    }
    vestrel::BaseError* error = readProfiles(names);
    MAPIUninitialize();
    return error;
}

vestrel::BaseError* MAPISessionManager::getDefaultProfile(std::u16string& name) {
    bool known = false;
    {
        std::lock_guard lock(gStateLock);
        known = !gDefaultProfileName.empty();
    }
    if (!known) {
        std::u16string scratch;
        if (vestrel::BaseError* error = getProfiles(scratch)) {
            return error;
        }
    }
    std::lock_guard lock(gStateLock);
    name = gDefaultProfileName;
    return nullptr;
}

vestrel::BaseError* MAPISessionManager::getActiveProfile(std::u16string& name) {
    std::lock_guard lock(gStateLock);
    auto failed = [] { return newMAPIError(0, errBadMAPINoProfile, u"GetProfileName"); };
    if (gSession == nullptr) {
        return failed();
    }
    MapiRef<IProfSect> section;
    if (FAILED(gSession->OpenProfileSection(&pbGlobalProfileSectionGuid, nullptr,
                                            MAPI_DEFERRED_ERRORS, section.out()))) {
        return failed();
    }
    MAPIBufferHolder<SPropValue> value;
    if (FAILED(HrGetOneProp(section.get(), PR_PROFILE_NAME_A, value.out()))) {
        return failed();
    }
    name = wideProfile(value->Value.lpszA);
    return nullptr;
}

bool MAPISessionManager::isExchangeOnline() {
    std::lock_guard lock(gStateLock);
    if (gSession == nullptr) {
        return true;
    }
    MapiRef<IMAPITable> table;
    ULONG remaining = 0;
    if (FAILED(gSession->GetStatusTable(0, table.out())) ||
        FAILED(table->GetRowCount(0, &remaining))) {
        return true;
    }
    while (remaining > 0) {
        RowSetHolder rows;
        if (FAILED(table->QueryRows(static_cast<LONG>(remaining), 0, rows.out())) ||
            rows->cRows == 0) {
            return true;
        }
        for (ULONG i = 0; i < rows->cRows; ++i) {
            const SRow& row = rows->aRow[i];
            const SPropValue* code = PpropFindProp(row.lpProps, row.cValues, PR_STATUS_CODE);
            const SPropValue* resource = PpropFindProp(row.lpProps, row.cValues, PR_RESOURCE_TYPE);
            const SPropValue* object = PpropFindProp(row.lpProps, row.cValues, PR_OBJECT_TYPE);
            const SPropValue* display = PpropFindProp(row.lpProps, row.cValues, PR_DISPLAY_NAME_A);
            if (code == nullptr || resource == nullptr || object == nullptr || display == nullptr) {
                continue;
            }
            std::u16string name;
            if (getStringProp(*display, name) != nullptr) {
                continue;
            }
            if (static_cast<ULONG>(resource->Value.l) == MAPI_TRANSPORT_PROVIDER &&
                static_cast<ULONG>(object->Value.l) == MAPI_STATUS &&
                name == u"Microsoft Exchange Server") {
                return (static_cast<ULONG>(code->Value.l) & STATUS_OFFLINE) == 0;
            }
        }
        remaining -= std::min(remaining, rows->cRows);
    }
    return true;
}

} // namespace orvane
