#pragma once

// A reusable advise sink: reference counted, and OnNotify hands each
// notification to the handler of its event type. Every handler does
// nothing here.

#include <atomic>
#include <orvane/platform/mapi/IMAPIAdviseSink.h>

namespace orvane {

class MAPINotification : public platform::mapi::IMAPIAdviseSink {
public:
    platform::mapi::HRESULT QueryInterface(const platform::mapi::IID& iid, void** object) override;
    platform::mapi::ULONG AddRef() override;
    platform::mapi::ULONG Release() override;
    // Notifications of another event type are skipped.
    platform::mapi::ULONG OnNotify(platform::mapi::ULONG count,
                                   platform::mapi::NOTIFICATION* notifications) override;

protected:
    MAPINotification() = default;
    ~MAPINotification() override = default;

    virtual void onCriticalError(platform::mapi::ERROR_NOTIFICATION*) {}
    virtual void onNewMail(platform::mapi::NEWMAIL_NOTIFICATION*) {}
    virtual void onObjectCreated(platform::mapi::OBJECT_NOTIFICATION*) {}
    virtual void onObjectDeleted(platform::mapi::OBJECT_NOTIFICATION*) {}
    virtual void onObjectModified(platform::mapi::OBJECT_NOTIFICATION*) {}
    virtual void onObjectMoved(platform::mapi::OBJECT_NOTIFICATION*) {}
    virtual void onObjectCopied(platform::mapi::OBJECT_NOTIFICATION*) {}
    virtual void onSearchComplete(platform::mapi::OBJECT_NOTIFICATION*) {}
    virtual void onTableModified(platform::mapi::TABLE_NOTIFICATION*) {}
    virtual void onStatusObjectModified(platform::mapi::STATUS_OBJECT_NOTIFICATION*) {}
    virtual void onExtended(platform::mapi::EXTENDED_NOTIFICATION*) {}

private:
    std::atomic<platform::mapi::ULONG> references_{1};
};

} // namespace orvane
