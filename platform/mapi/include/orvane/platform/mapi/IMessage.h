#pragma once

#include "orvane/platform/mapi/IAttach.h"
#include "orvane/platform/mapi/IMAPIProp.h"
#include "orvane/platform/mapi/IMAPITable.h"

namespace orvane::platform::mapi {

class IMessage : public IMAPIProp {
public:
    virtual HRESULT GetAttachmentTable(ULONG flags, IMAPITable** table) = 0;
    virtual HRESULT OpenAttach(ULONG attachmentNum, const IID* iid, ULONG flags,
                               IAttach** attach) = 0;
    virtual HRESULT GetRecipientTable(ULONG flags, IMAPITable** table) = 0;
};

} // namespace orvane::platform::mapi
