#pragma once

#include "orvane/platform/mapi/IUnknown.h"

namespace orvane::platform::mapi {

class IStream : public IUnknown {
public:
    // Reads up to cb bytes; fewer (0 at the end) is not a failure.
    virtual HRESULT Read(void* buffer, ULONG cb, ULONG* cbRead) = 0;
    virtual HRESULT Write(const void* buffer, ULONG cb, ULONG* cbWritten) = 0;
    virtual HRESULT Seek(LONGLONG move, ULONG origin, ULONGLONG* newPosition) = 0;
    virtual HRESULT Stat(STATSTG* stat, ULONG statFlags) = 0;
    // Copies up to cb bytes from the current position into target.
    virtual HRESULT CopyTo(IStream* target, ULONGLONG cb, ULONGLONG* cbRead,
                           ULONGLONG* cbWritten) = 0;
    virtual HRESULT Commit(ULONG flags) = 0;
};

} // namespace orvane::platform::mapi
