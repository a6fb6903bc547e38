#include "MapiTestSupport.h"

#include "orvane/platform/mapi/IMAPIFolder.h"
#include "orvane/platform/mapi/IMAPIProp.h"
#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IMAPITable.h"
#include "orvane/platform/mapi/IMsgStore.h"
#include "orvane/platform/mapi/IStream.h"
#include "orvane/platform/mapi/IUnknown.h"

#include <sstream>
#include <stdexcept>

namespace orvane::platform::mapi::testing {

const SPropValue* find(const SPropValue* values, ULONG count, ULONG tag) {
    const SPropValue* value = PpropFindProp(values, count, tag);
    return value != nullptr && value->ulPropTag == tag ? value : nullptr;
}

const SPropValue* find(const SRow& row, ULONG tag) {
    return find(row.lpProps, row.cValues, tag);
}

std::string text(const SRow& row, ULONG tag) {
    const SPropValue* value = find(row, tag);
    return value != nullptr ? std::string(value->Value.lpszA) : std::string("<missing>");
}

Bytes binary(const SRow& row, ULONG tag) {
    const SPropValue* value = find(row, tag);
    if (value == nullptr) {
        return {};
    }
    return Bytes(value->Value.bin.lpb, value->Value.bin.lpb + value->Value.bin.cb);
}

std::optional<LONG> number(const SRow& row, ULONG tag) {
    const SPropValue* value = find(row, tag);
    if (value == nullptr) {
        return std::nullopt;
    }
    return PROP_TYPE(tag) == PT_BOOLEAN ? LONG{value->Value.b} : value->Value.l;
}

std::optional<std::string> textProp(IMAPIProp* object, ULONG tag) {
    SPropValue* value = nullptr;
    if (FAILED(HrGetOneProp(object, tag, &value))) {
        return std::nullopt;
    }
    Props owned(value);
    return std::string(value->Value.lpszA);
}

Bytes binaryProp(IMAPIProp* object, ULONG tag) {
    SPropValue* value = nullptr;
    if (FAILED(HrGetOneProp(object, tag, &value))) {
        return {};
    }
    Props owned(value);
    return Bytes(value->Value.bin.lpb, value->Value.bin.lpb + value->Value.bin.cb);
}

HRESULT restrictToIpm(IMAPITable* table) {
    SPropValue ipm{PR_MESSAGE_CLASS_A, 0, {}};
    ipm.Value.lpszA = const_cast<char*>("IPM");
    SPropValue report{PR_MESSAGE_CLASS_A, 0, {}};
    report.Value.lpszA = const_cast<char*>("REPORT.IPM");
    SRestriction either[2] = {};
    either[0].rt = RES_CONTENT;
    either[0].res.resContent = {FL_PREFIX, PR_MESSAGE_CLASS_A, &ipm};
    either[1].rt = RES_CONTENT;
    either[1].res.resContent = {FL_PREFIX, PR_MESSAGE_CLASS_A, &report};
    SRestriction any{};
    any.rt = RES_OR;
    any.res.resOr = {2, either};
    return table->Restrict(&any, TBL_BATCH);
}

Rows allRows(IMAPITable* table, std::vector<ULONG> columns) {
    SPropTagArray tags{static_cast<ULONG>(columns.size()), columns.data()};
    SRowSet* rows = nullptr;
    HRESULT hr = HrQueryAllRows(table, &tags, nullptr, nullptr, 0, &rows);
    if (FAILED(hr)) {
        throw std::runtime_error("HrQueryAllRows failed");
    }
    return Rows(rows);
}

std::vector<std::string> childNames(IMAPIFolder* folder) {
    MapiRef<IMAPITable> table;
    if (FAILED(folder->GetHierarchyTable(0, table.out()))) {
        return {};
    }
    Rows rows = allRows(table.get(), {PR_DISPLAY_NAME_A});
    std::vector<std::string> names;
    for (ULONG i = 0; i < rows->cRows; ++i) {
        names.push_back(text(rows->aRow[i], PR_DISPLAY_NAME_A));
    }
    return names;
}

MapiRef<IMAPIFolder> openFolder(IMsgStore* store, const std::string& path) {
    Bytes top = binaryProp(store, PR_IPM_SUBTREE_ENTRYID);
    MapiRef<IMAPIFolder> folder;
    ULONG type = 0;
    if (FAILED(store->OpenEntry(static_cast<ULONG>(top.size()), top.data(), &IID_IMAPIFolder, 0,
                                &type, folder.outAs<IUnknown>()))) {
        return {};
    }
    std::istringstream parts(path);
    std::string name;
    while (std::getline(parts, name, '/')) {
        MapiRef<IMAPITable> table;
        if (FAILED(folder->GetHierarchyTable(0, table.out()))) {
            return {};
        }
        Rows rows = allRows(table.get(), {PR_ENTRYID, PR_DISPLAY_NAME_A});
        MapiRef<IMAPIFolder> child;
        for (ULONG i = 0; i < rows->cRows && !child; ++i) {
            if (text(rows->aRow[i], PR_DISPLAY_NAME_A) != name) {
                continue;
            }
            Bytes id = binary(rows->aRow[i], PR_ENTRYID);
            if (FAILED(store->OpenEntry(static_cast<ULONG>(id.size()), id.data(), &IID_IMAPIFolder,
                                        0, &type, child.outAs<IUnknown>()))) {
                return {};
            }
        }
        if (!child) {
            return {};
        }
        folder = std::move(child);
    }
    return folder;
}

MapiRef<IMsgStore> openFirstStore(IMAPISession* session) {
    MapiRef<IMAPITable> table;
    if (FAILED(session->GetMsgStoresTable(0, table.out()))) {
        return {};
    }
    Rows rows = allRows(table.get(), {PR_ENTRYID});
    if (rows->cRows == 0) {
        return {};
    }
    Bytes id = binary(rows->aRow[0], PR_ENTRYID);
    MapiRef<IMsgStore> store;
    if (FAILED(session->OpenMsgStore(0, static_cast<ULONG>(id.size()), id.data(), nullptr,
                                     MDB_NO_DIALOG | MAPI_DEFERRED_ERRORS, store.out()))) {
        return {};
    }
    return store;
}

MapiRef<IMAPISession> logon(const std::string& profile) {
    MapiRef<IMAPISession> session;
    if (FAILED(MAPILogonEx(0, profile.c_str(), nullptr,
                           MAPI_LOGON_UI | MAPI_EXPLICIT_PROFILE | MAPI_USE_DEFAULT,
                           session.out()))) {
        return {};
    }
    return session;
}

std::string readAll(IStream* stream, ULONG chunk) {
    std::string out;
    std::string buffer(chunk, '\0');
    for (;;) {
        ULONG read = 0;
        if (FAILED(stream->Read(buffer.data(), chunk, &read)) || read == 0) {
            return out;
        }
        out.append(buffer.data(), read);
    }
}

HRESULT RecordingSink::QueryInterface(const IID&, void** object) {
    AddRef();
    *object = this;
    return S_OK;
}

ULONG RecordingSink::AddRef() {
    return ++references_;
}

ULONG RecordingSink::Release() {
    ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

ULONG RecordingSink::OnNotify(ULONG count, NOTIFICATION* notifications) {
    std::lock_guard lock(lock_);
    for (ULONG i = 0; i < count; ++i) {
        const OBJECT_NOTIFICATION& object = notifications[i].info.obj;
        auto bytes = [](const BYTE* data, ULONG size) {
            return data == nullptr ? Bytes{} : Bytes(data, data + size);
        };
        notices_.push_back(Notice{notifications[i].ulEventType, object.ulObjType,
                                  bytes(object.lpEntryID, object.cbEntryID),
                                  bytes(object.lpParentID, object.cbParentID),
                                  bytes(object.lpOldID, object.cbOldID),
                                  bytes(object.lpOldParentID, object.cbOldParentID)});
    }
    changed_.notify_all();
    return 0;
}

std::optional<Notice> RecordingSink::waitFor(ULONG eventType, std::chrono::seconds deadline) {
    std::unique_lock lock(lock_);
    std::optional<Notice> found;
    changed_.wait_for(lock, deadline, [&] {
        for (const Notice& notice : notices_) {
            if (notice.eventType == eventType) {
                found = notice;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::vector<Notice> RecordingSink::notices() const {
    std::lock_guard lock(lock_);
    return notices_;
}

} // namespace orvane::platform::mapi::testing
