#include "MendedStream.h"

#include "HeaderScan.h"

#include <algorithm>
#include <cerrno>
#include <gmime/gmime.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform::mapi::maildir {

namespace {

// The message is scanned in whole pieces of this size from its start, so
// a file and the same bytes in memory are scanned alike.
constexpr std::size_t kReadChunk = 64 * 1024;

// The message's bytes: a file, read at any offset, or bytes in memory.
class MessageBytes {
public:
    explicit MessageBytes(int fd) : fd_(fd) {}
    explicit MessageBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    ~MessageBytes() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    MessageBytes(const MessageBytes&) = delete;
    MessageBytes& operator=(const MessageBytes&) = delete;

    // Fills into from offset on; fewer bytes only at the end.
    std::size_t readAt(std::size_t offset, char* into, std::size_t size) const {
        if (fd_ < 0) {
            if (offset >= bytes_.size()) {
                return 0;
            }
            const std::size_t got = std::min(size, bytes_.size() - offset);
            std::copy_n(bytes_.data() + offset, got, into);
            return got;
        }
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n =
                ::pread(fd_, into + got, size - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

    std::size_t size() const {
        if (fd_ < 0) {
            return bytes_.size();
        }
        struct stat info {};
        return ::fstat(fd_, &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
    }

private:
    int fd_ = -1;
    std::string bytes_;
};

// What the stream and its substreams share: the message, how far it is
// scanned, and the piece last read, from which the parser's reads are
// served while they follow the scan. Offsets here are the parser's (see
// HeaderScan), not the file's.
class MendedSource {
public:
    explicit MendedSource(int fd) : bytes_(fd) {}
    explicit MendedSource(std::string bytes) : bytes_(std::move(bytes)) {}

    // Up to size of the parser's bytes from the output offset at on; 0 at
    // the end.
    std::size_t read(std::size_t at, char* into, std::size_t size) {
        settle(at);
        const std::size_t settled = scan_.settledOutput();
        if (at >= settled) {
            return 0;
        }
        const std::size_t wanted = std::min(size, settled - at);
        std::size_t got = 0;
        while (got < wanted) {
            const HeaderScan::Run run = scan_.runAt(at + got);
            if (run.lineEnd) {
                into[got++] = '\n';
                continue;
            }
            const std::size_t length = std::min(run.length, wanted - got);
            const std::size_t read = readFile(run.file, into + got, length);
            scan_.mend(run.file, into + got, read);
            got += read;
            if (read < length) {
                break;
            }
        }
        return got;
    }

    bool atEnd(std::size_t at) {
        settle(at);
        return at >= scan_.settledOutput();
    }

    // The length of the parser's bytes: known once the whole message is
    // scanned.
    std::size_t size() {
        settle(static_cast<std::size_t>(-1));
        return scan_.settledOutput();
    }

private:
    std::size_t readFile(std::size_t at, char* into, std::size_t size) const {
        if (at >= windowAt_ && at + size <= windowAt_ + window_.size()) {
            std::copy_n(window_.data() + (at - windowAt_), size, into);
            return size;
        }
        return bytes_.readAt(at, into, size);
    }

    // Scans on until the byte at the output offset is settled or the
    // message ends.
    void settle(std::size_t output) {
        while (!ended_ && scan_.settledOutput() <= output) {
            // The reader is past every settled byte: what lies before the
            // first unsettled one is not served from the window again.
            const std::size_t drop = std::min(
                scan_.settled() > windowAt_ ? scan_.settled() - windowAt_ : 0, window_.size());
            window_.erase(0, drop);
            windowAt_ += drop;
            const std::size_t held = window_.size();
            window_.resize(held + kReadChunk);
            const std::size_t got =
                bytes_.readAt(windowAt_ + held, window_.data() + held, kReadChunk);
            window_.resize(held + got);
            scan_.feed(std::string_view(window_).substr(held));
            if (got < kReadChunk) {
                ended_ = true;
                scan_.finish();
            }
        }
    }

    MessageBytes bytes_;
    HeaderScan scan_;
    std::string window_; // the bytes from windowAt_ to the end of the scan
    std::size_t windowAt_ = 0;
    bool ended_ = false;
};

// The GMime stream type: its instances share one source.
struct MendedStreamInstance {
    GMimeStream parent;
    std::shared_ptr<MendedSource>* source;
    bool ended; // a read found the end
};

struct MendedStreamClass {
    GMimeStreamClass parent;
};

GObjectClass* gParentClass = nullptr;

MendedStreamInstance* instanceOf(GMimeStream* stream) {
    return reinterpret_cast<MendedStreamInstance*>(stream);
}

MendedSource& sourceOf(GMimeStream* stream) {
    return **instanceOf(stream)->source;
}

GMimeStream* newStream(std::shared_ptr<MendedSource> source, gint64 start, gint64 end);

ssize_t streamRead(GMimeStream* stream, char* buf, size_t len) {
    const gint64 at = stream->position;
    if (stream->bound_end != -1) {
        if (at >= stream->bound_end) {
            return 0;
        }
        len =
            static_cast<size_t>(std::min<gint64>(static_cast<gint64>(len), stream->bound_end - at));
    }
    const std::size_t got = sourceOf(stream).read(static_cast<std::size_t>(at), buf, len);
    if (got == 0 && len > 0) {
        instanceOf(stream)->ended = true;
    }
    stream->position += static_cast<gint64>(got);
    return static_cast<ssize_t>(got);
}

ssize_t streamWrite(GMimeStream* /*stream*/, const char* /*buf*/, size_t /*len*/) {
    errno = EBADF;
    return -1;
}

int streamFlush(GMimeStream* /*stream*/) {
    return 0;
}

int streamClose(GMimeStream* /*stream*/) {
    return 0;
}

gboolean streamEos(GMimeStream* stream) {
    if (instanceOf(stream)->ended ||
        (stream->bound_end != -1 && stream->position >= stream->bound_end)) {
        return TRUE;
    }
    return sourceOf(stream).atEnd(static_cast<std::size_t>(stream->position)) ? TRUE : FALSE;
}

int streamReset(GMimeStream* stream) {
    instanceOf(stream)->ended = false;
    return 0;
}

gint64 streamSeek(GMimeStream* stream, gint64 offset, GMimeSeekWhence whence) {
    gint64 real = 0;
    switch (whence) {
    case GMIME_STREAM_SEEK_SET:
        real = offset;
        break;
    case GMIME_STREAM_SEEK_CUR:
        real = stream->position + offset;
        break;
    case GMIME_STREAM_SEEK_END:
        real = (stream->bound_end != -1 ? stream->bound_end
                                        : static_cast<gint64>(sourceOf(stream).size())) +
               offset;
        break;
    default:
        errno = EINVAL;
        return -1;
    }
    if (real < stream->bound_start || (stream->bound_end != -1 && real > stream->bound_end)) {
        errno = EINVAL;
        return -1;
    }
    stream->position = real;
    instanceOf(stream)->ended = false;
    return real;
}

gint64 streamTell(GMimeStream* stream) {
    return stream->position;
}

gint64 streamLength(GMimeStream* stream) {
    const gint64 end =
        stream->bound_end != -1 ? stream->bound_end : static_cast<gint64>(sourceOf(stream).size());
    return std::max<gint64>(end - stream->bound_start, 0);
}

GMimeStream* streamSubstream(GMimeStream* stream, gint64 start, gint64 end) {
    return newStream(*instanceOf(stream)->source, start, end);
}

void streamFinalize(GObject* object) {
    auto* instance = reinterpret_cast<MendedStreamInstance*>(object);
    delete instance->source;
    instance->source = nullptr;
    gParentClass->finalize(object);
}

void classInit(gpointer klass, gpointer /*data*/) {
    gParentClass = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
    G_OBJECT_CLASS(klass)->finalize = streamFinalize;
    GMimeStreamClass* stream = GMIME_STREAM_CLASS(klass);
    stream->read = streamRead;
    stream->write = streamWrite;
    stream->flush = streamFlush;
    stream->close = streamClose;
    stream->eos = streamEos;
    stream->reset = streamReset;
    stream->seek = streamSeek;
    stream->tell = streamTell;
    stream->length = streamLength;
    stream->substream = streamSubstream;
}

GType mendedStreamType() {
    static const GType type = [] {
        g_mime_init();
        return g_type_register_static_simple(
            GMIME_TYPE_STREAM, "OrvaneMendedStream", sizeof(MendedStreamClass), classInit,
            sizeof(MendedStreamInstance), nullptr, static_cast<GTypeFlags>(0));
    }();
    return type;
}

GMimeStream* newStream(std::shared_ptr<MendedSource> source, gint64 start, gint64 end) {
    auto* stream = static_cast<GMimeStream*>(g_object_new(mendedStreamType(), nullptr));
    g_mime_stream_construct(stream, start, end);
    instanceOf(stream)->source = new std::shared_ptr<MendedSource>(std::move(source));
    return stream;
}

} // namespace

GMimeStream* mendedStream(int fd) {
    return newStream(std::make_shared<MendedSource>(fd), 0, -1);
}

GMimeStream* mendedStream(std::string bytes) {
    return newStream(std::make_shared<MendedSource>(std::move(bytes)), 0, -1);
}

} // namespace orvane::platform::mapi::maildir
