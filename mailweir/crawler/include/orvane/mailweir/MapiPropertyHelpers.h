#pragma once

// Mail-store property values as wide text, entry identifiers as
// hexadecimal, and owners that free what mail-store calls hand out. Errors
// are MailweirErrors of the crawler's catalogue, returned (null for
// success), and the output is left untouched on failure. ANSI text is the
// thread's code page, UTF-8 here.

#include <orvane/platform/mapi/Mapi.h>
#include <orvane/platform/mapi/PropertyTags.h>
#include <string>
#include <utility>
#include <vestrel/BaseError.h>

namespace orvane {

namespace mapi = platform::mapi;

vestrel::BaseError* ansiToWide(const char* text, std::u16string& out);
// PT_UNICODE or PT_STRING8; the property identifier plays no part.
vestrel::BaseError* getStringProp(const mapi::SPropValue& value, std::u16string& out);
vestrel::BaseError* getMVCount(const mapi::SPropValue& value, mapi::ULONG& count);
vestrel::BaseError* getMVStringProp(const mapi::SPropValue& value, mapi::ULONG index,
                                    std::u16string& out);
// Two upper-case hexadecimal digits per byte.
std::u16string entryIdToHex(mapi::ULONG cb, const mapi::BYTE* bytes);

// Frees a MAPIAllocateBuffer'ed buffer.
template <typename T> class MAPIBufferHolder {
public:
    MAPIBufferHolder() = default;
    explicit MAPIBufferHolder(T* buffer) : buffer_(buffer) {}
    ~MAPIBufferHolder() { mapi::MAPIFreeBuffer(buffer_); }
    MAPIBufferHolder(const MAPIBufferHolder&) = delete;
    MAPIBufferHolder& operator=(const MAPIBufferHolder&) = delete;

    T* get() const { return buffer_; }
    T* operator->() const { return buffer_; }
    T** out() {
        mapi::MAPIFreeBuffer(buffer_);
        buffer_ = nullptr;
        return &buffer_;
    }

private:
    T* buffer_ = nullptr;
};

// Frees a row set with FreeProws.
class RowSetHolder {
public:
    RowSetHolder() = default;
    ~RowSetHolder() { mapi::FreeProws(rows_); }
    RowSetHolder(const RowSetHolder&) = delete;
    RowSetHolder& operator=(const RowSetHolder&) = delete;

    mapi::SRowSet* get() const { return rows_; }
    mapi::SRowSet* operator->() const { return rows_; }
    mapi::SRowSet** out() {
        mapi::FreeProws(rows_);
        rows_ = nullptr;
        return &rows_;
    }

private:
    mapi::SRowSet* rows_ = nullptr;
};

// Frees an address list with FreePadrlist.
class AdrListHolder {
public:
    AdrListHolder() = default;
    ~AdrListHolder() { mapi::FreePadrlist(list_); }
    AdrListHolder(const AdrListHolder&) = delete;
    AdrListHolder& operator=(const AdrListHolder&) = delete;

    mapi::ADRLIST* get() const { return list_; }
    mapi::ADRLIST* operator->() const { return list_; }
    mapi::ADRLIST** out() {
        mapi::FreePadrlist(list_);
        list_ = nullptr;
        return &list_;
    }
    mapi::ADRLIST* release() { return std::exchange(list_, nullptr); }

private:
    mapi::ADRLIST* list_ = nullptr;
};

} // namespace orvane
