#include "orvane/mailweir/MAPINotification.h"

#include <cstring>
#include <orvane/platform/mapi/IMAPIAdviseSink.h>

namespace orvane {

using namespace platform::mapi;

HRESULT MAPINotification::QueryInterface(const IID& iid, void** object) {
    if (object == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    if (std::strcmp(iid.name, IID_IMAPIAdviseSink.name) == 0 ||
        std::strcmp(iid.name, IID_IUnknown.name) == 0) {
        *object = static_cast<IMAPIAdviseSink*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG MAPINotification::AddRef() {
    return ++references_;
}

ULONG MAPINotification::Release() {
    ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

ULONG MAPINotification::OnNotify(ULONG count, NOTIFICATION* notifications) {
    for (ULONG i = 0; i < count; ++i) {
        auto& info = notifications[i].info;
        switch (notifications[i].ulEventType) {
        case fnevCriticalError:
            onCriticalError(&info.err);
            break;
        case fnevNewMail:
            onNewMail(&info.newmail);
            break;
        case fnevObjectCreated:
            onObjectCreated(&info.obj);
            break;
        case fnevObjectDeleted:
            onObjectDeleted(&info.obj);
            break;
        case fnevObjectModified:
            onObjectModified(&info.obj);
            break;
        case fnevObjectMoved:
            onObjectMoved(&info.obj);
            break;
        case fnevObjectCopied:
            onObjectCopied(&info.obj);
            break;
        case fnevSearchComplete:
            onSearchComplete(&info.obj);
            break;
        case fnevTableModified:
            onTableModified(&info.tab);
            break;
        case fnevStatusObjectModified:
            onStatusObjectModified(&info.statobj);
            break;
        case fnevExtended:
            onExtended(&info.ext);
            break;
        default:
            break;
        }
    }
    return S_OK;
}

} // namespace orvane
