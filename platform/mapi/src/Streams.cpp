#include "ComObject.h"
#include "Engine.h"
#include "orvane/platform/mapi/IStream.h"

#include <algorithm>
#include <cstring>

namespace orvane::platform::mapi::engine {

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

// Read-only streams share everything but where they read from.
class ReadOnlyStream : public ComObject<IStream> {
public:
    HRESULT Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    HRESULT Commit(ULONG) override { return S_OK; }

    HRESULT CopyTo(IStream* target, ULONGLONG cb, ULONGLONG* cbRead,
                   ULONGLONG* cbWritten) override {
        if (target == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        std::vector<char> chunk(kCopyChunk);
        ULONGLONG read = 0;
        ULONGLONG written = 0;
        HRESULT hr = S_OK;
        while (read < cb) {
            auto want = static_cast<ULONG>(std::min<ULONGLONG>(chunk.size(), cb - read));
            ULONG got = 0;
            if (FAILED(hr = Read(chunk.data(), want, &got)) || got == 0) {
                break;
            }
            read += got;
            ULONG put = 0;
            if (FAILED(hr = target->Write(chunk.data(), got, &put))) {
                break;
            }
            written += put;
        }
        if (cbRead != nullptr) {
            *cbRead = read;
        }
        if (cbWritten != nullptr) {
            *cbWritten = written;
        }
        return hr;
    }

protected:
    std::span<const IID* const> interfaces() const override {
        static constexpr const IID* kIids[] = {&IID_IUnknown, &IID_IStream};
        return kIids;
    }
};

class MemoryStream : public ReadOnlyStream {
public:
    explicit MemoryStream(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}

    HRESULT Read(void* buffer, ULONG cb, ULONG* cbRead) override {
        if (buffer == nullptr && cb > 0) {
            return MAPI_E_INVALID_PARAMETER;
        }
        std::size_t n = std::min<std::size_t>(cb, bytes_->size() - position_);
        std::memcpy(buffer, bytes_->data() + position_, n);
        position_ += n;
        if (cbRead != nullptr) {
            *cbRead = static_cast<ULONG>(n);
        }
        return S_OK;
    }

    HRESULT Seek(LONGLONG move, ULONG origin, ULONGLONG* newPosition) override {
        long long base = origin == STREAM_SEEK_SET   ? 0
                         : origin == STREAM_SEEK_CUR ? static_cast<long long>(position_)
                                                     : static_cast<long long>(bytes_->size());
        long long target = base + move;
        if (origin > STREAM_SEEK_END || target < 0) {
            return MAPI_E_INVALID_PARAMETER;
        }
        position_ = std::min<std::size_t>(static_cast<std::size_t>(target), bytes_->size());
        if (newPosition != nullptr) {
            *newPosition = position_;
        }
        return S_OK;
    }

    HRESULT Stat(STATSTG* stat, ULONG) override {
        if (stat == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        stat->cbSize = bytes_->size();
        return S_OK;
    }

private:
    std::shared_ptr<const std::string> bytes_;
    std::size_t position_ = 0;
};

// Bytes produced on demand, for contents too large to hold at once.
class SourceStream : public ReadOnlyStream {
public:
    SourceStream(std::function<long(char*, std::size_t)> source, ULONGLONG size)
        : source_(std::move(source)), size_(size) {}

    HRESULT Read(void* buffer, ULONG cb, ULONG* cbRead) override {
        if (buffer == nullptr && cb > 0) {
            return MAPI_E_INVALID_PARAMETER;
        }
        auto* out = static_cast<char*>(buffer);
        ULONG total = 0;
        while (total < cb && !ended_) {
            long n = source_(out + total, cb - total);
            if (n < 0) {
                return MAPI_E_CORRUPT_DATA;
            }
            if (n == 0) {
                ended_ = true;
            }
            total += static_cast<ULONG>(n);
        }
        position_ += total;
        if (cbRead != nullptr) {
            *cbRead = total;
        }
        return S_OK;
    }

    // Only the position can be asked for: the source does not rewind.
    HRESULT Seek(LONGLONG move, ULONG origin, ULONGLONG* newPosition) override {
        bool stays = (origin == STREAM_SEEK_CUR && move == 0) ||
                     (origin == STREAM_SEEK_SET && static_cast<ULONGLONG>(move) == position_);
        if (!stays) {
            return MAPI_E_NO_SUPPORT;
        }
        if (newPosition != nullptr) {
            *newPosition = position_;
        }
        return S_OK;
    }

    HRESULT Stat(STATSTG* stat, ULONG) override {
        if (stat == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        stat->cbSize = size_;
        return S_OK;
    }

private:
    std::function<long(char*, std::size_t)> source_;
    ULONGLONG size_;
    ULONGLONG position_ = 0;
    bool ended_ = false;
};

} // namespace

IStream* newMemoryStream(std::shared_ptr<const std::string> bytes) {
    return new MemoryStream(std::move(bytes));
}

IStream* newSourceStream(std::function<long(char* buffer, std::size_t size)> source,
                         ULONGLONG size) {
    return new SourceStream(std::move(source), size);
}

} // namespace orvane::platform::mapi::engine
