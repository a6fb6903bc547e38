#pragma once

#include "orvane/platform/mapi/IUnknown.h"

namespace orvane::platform::mapi {

class IMAPITable : public IUnknown {
public:
    virtual HRESULT GetRowCount(ULONG flags, ULONG* count) = 0;
    virtual HRESULT SetColumns(const SPropTagArray* columns, ULONG flags) = 0;
    // A null restriction removes the one in force; both calls move the
    // cursor to the first row.
    virtual HRESULT Restrict(const SRestriction* restriction, ULONG flags) = 0;
    virtual HRESULT SortTable(const SSortOrderSet* sortCriteria, ULONG flags) = 0;
    // Up to rowCount rows from the cursor (backwards when negative); an
    // empty set at the end.
    virtual HRESULT QueryRows(LONG rowCount, ULONG flags, SRowSet** rows) = 0;
    virtual HRESULT SeekRow(BOOKMARK origin, LONG rowCount, LONG* rowsSought) = 0;
};

} // namespace orvane::platform::mapi
