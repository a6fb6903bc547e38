#include "orvane/app/NounPress.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
// The frame format without its magic number, and training a dictionary
// with set parameters, are among the library's advanced settings.
#define ZSTD_STATIC_LINKING_ONLY
#define ZDICT_STATIC_LINKING_ONLY
#include <zdict.h>
#include <zstd.h>

namespace orvane::app {

namespace {

// The first byte of the pressed form.
constexpr char kPressed = 'z';
constexpr char kAsIs = 'r';
// Fast, and on rows of a few hundred bytes barely worse than the slowest.
constexpr int kLevel = 3;

struct CContextFree {
    void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
};
struct CDictFree {
    void operator()(ZSTD_CDict* tables) const { ZSTD_freeCDict(tables); }
};
struct DContextFree {
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

// A dictionary trained on the samples: what rows share is kept once in it,
// and its entropy tables code the rest (a row's own digest, its address)
// without a row paying for tables of its own. Larger barely presses rows
// smaller; training is done once, with set parameters rather than a search
// for the best, so that it costs the legend's fetch a few milliseconds.
constexpr std::size_t kDictionarySize = 32 * 1024;
constexpr unsigned kSegmentSize = 200;
constexpr unsigned kDmerSize = 8;
constexpr unsigned kFrequencyLog = 16;

// The dictionary trained on the samples, or the samples as they are when
// they do not train one (too few, or too alike).
std::string trained(const std::string& samples, const std::vector<std::size_t>& sizes) {
    std::string dictionary(kDictionarySize, '\0');
    ZDICT_fastCover_params_t parameters{};
    parameters.k = kSegmentSize;
    parameters.d = kDmerSize;
    parameters.f = kFrequencyLog;
    parameters.steps = 1;
    parameters.nbThreads = 1;
    parameters.zParams.compressionLevel = kLevel;
    const std::size_t size = ZDICT_trainFromBuffer_fastCover(
        dictionary.data(), dictionary.size(), samples.data(), sizes.data(),
        static_cast<unsigned>(sizes.size()), parameters);
    if (ZDICT_isError(size) != 0) {
        return samples;
    }
    dictionary.resize(size);
    return dictionary;
}

// A row's frame never leaves the process, so it goes without the format's
// four-byte magic number: a megabyte less over a quarter of a million rows.
constexpr ZSTD_format_e kFormat = ZSTD_f_zstd1_magicless;

ZSTD_CCtx* makeCContext() {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    // Nor its dictionary's number: the process has one dictionary a kind.
    if (context != nullptr &&
        (ZSTD_isError(ZSTD_CCtx_setParameter(context, ZSTD_c_format, kFormat)) != 0 ||
         ZSTD_isError(ZSTD_CCtx_setParameter(context, ZSTD_c_dictIDFlag, 0)) != 0)) {
        ZSTD_freeCCtx(context);
        return nullptr;
    }
    return context;
}

ZSTD_DCtx* makeDContext() {
    ZSTD_DCtx* context = ZSTD_createDCtx();
    if (context != nullptr &&
        ZSTD_isError(ZSTD_DCtx_setParameter(context, ZSTD_d_format, kFormat)) != 0) {
        ZSTD_freeDCtx(context);
        return nullptr;
    }
    return context;
}

ZSTD_CCtx* threadCContext() {
    thread_local const std::unique_ptr<ZSTD_CCtx, CContextFree> context(makeCContext());
    return context.get();
}

ZSTD_DCtx* threadDContext() {
    thread_local const std::unique_ptr<ZSTD_DCtx, DContextFree> context(makeDContext());
    return context.get();
}

} // namespace

struct NounPress::Dictionary {
    explicit Dictionary(std::string dictionary)
        : bytes(std::move(dictionary)), decompress(ZSTD_createDDict(bytes.data(), bytes.size())) {}
    ~Dictionary() { ZSTD_freeDDict(decompress); }
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // Pressing against the dictionary takes tables some ten times its size,
    // needed only while a legend's rows are made: each thread that makes
    // rows (a legend's fetching thread) builds its own, gone with it. They
    // are found by the dictionary's number, never by its address, which a
    // later dictionary may take.
    ZSTD_CDict* compress() const {
        thread_local std::map<std::uint64_t, std::unique_ptr<ZSTD_CDict, CDictFree>> made;
        auto& tables = made[number];
        if (tables == nullptr) {
            tables.reset(ZSTD_createCDict(bytes.data(), bytes.size(), kLevel));
        }
        return tables.get();
    }

    std::string bytes;
    ZSTD_DDict* decompress;
    const std::uint64_t number = made_.fetch_add(1, std::memory_order_relaxed);

private:
    static inline std::atomic<std::uint64_t> made_{0};
};

NounPress& NounPress::forKind(int kind) {
    // Never destroyed: rows pressed against them may outlive any order of
    // static destruction.
    static std::array<NounPress, 4>* const presses = new std::array<NounPress, 4>();
    return (*presses)[static_cast<std::size_t>(kind) % presses->size()];
}

NounPress::~NounPress() {
    delete dictionary_.load();
}

void NounPress::press(std::string_view packed, std::string& into) {
    const Dictionary* dictionary = dictionary_.load(std::memory_order_acquire);
    if (dictionary == nullptr) {
        std::lock_guard lock(sampling_);
        dictionary = dictionary_.load(std::memory_order_acquire);
        if (dictionary == nullptr && ++sampled_ < kSamples) {
            samples_.append(packed);
            sampleSizes_.push_back(packed.size());
            into.push_back(kAsIs);
            into.append(packed);
            return;
        }
        if (dictionary == nullptr) {
            samples_.append(packed);
            sampleSizes_.push_back(packed.size());
            auto* made = new Dictionary(trained(samples_, sampleSizes_));
            dictionary_.store(made, std::memory_order_release);
            dictionary = made;
            std::string().swap(samples_);
            std::vector<std::size_t>().swap(sampleSizes_);
        }
    }
    const std::size_t start = into.size();
    const std::size_t room = ZSTD_compressBound(packed.size());
    ZSTD_CCtx* context = threadCContext();
    ZSTD_CDict* tables = dictionary->compress();
    if (context != nullptr && tables != nullptr &&
        ZSTD_isError(ZSTD_CCtx_refCDict(context, tables)) == 0) {
        into.resize(start + 1 + room);
        const std::size_t size =
            ZSTD_compress2(context, into.data() + start + 1, room, packed.data(), packed.size());
        if (ZSTD_isError(size) == 0 && size < packed.size()) {
            into[start] = kPressed;
            into.resize(start + 1 + size);
            return;
        }
    }
    into.resize(start);
    into.push_back(kAsIs);
    into.append(packed);
}

std::optional<std::string> NounPress::unpress(std::string_view pressed) const {
    if (pressed.empty()) {
        return std::nullopt;
    }
    const std::string_view body = pressed.substr(1);
    if (pressed.front() == kAsIs) {
        return std::string(body);
    }
    ZSTD_DCtx* context = threadDContext();
    const Dictionary* dictionary = dictionary_.load(std::memory_order_acquire);
    if (pressed.front() != kPressed || dictionary == nullptr || context == nullptr) {
        return std::nullopt;
    }
    ZSTD_frameHeader header{};
    if (ZSTD_getFrameHeader_advanced(&header, body.data(), body.size(), kFormat) != 0 ||
        header.frameContentSize == ZSTD_CONTENTSIZE_UNKNOWN ||
        ZSTD_isError(ZSTD_DCtx_refDDict(context, dictionary->decompress)) != 0) {
        return std::nullopt;
    }
    std::string bytes(header.frameContentSize, '\0');
    const std::size_t made =
        ZSTD_decompressDCtx(context, bytes.data(), bytes.size(), body.data(), body.size());
    if (ZSTD_isError(made) != 0 || made != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace orvane::app
