#include "orvane/app/DMUI_CLegendListData.h"

#include "orvane/app/NounPress.h"
#include "orvane/app/RowStore.h"
#include "orvane/model/LegendData.h"
#include "orvane/model/Message.h"
#include "orvane/model/SevenBitNumber.h"
#include "orvane/model/WireText.h"
#include "vestrel/TextEncoding.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory_resource>
#include <mutex>
#include <new>
#include <span>
#include <sys/mman.h>
#include <unordered_map>
#include <vector>

namespace orvane::app {

namespace {

// A kept text is its form's mark, its length in bytes (seven bits a byte)
// and its bytes: UTF-8 where the text is well formed, else its UTF-16 code
// units as they are. A text many rows repeat is kept once in the process,
// and the row holds its number there (seven bits a byte).
constexpr char kUtf8 = 'u';
constexpr char kUtf16 = 'w';
constexpr char kShared = 's';

// Memory straight from the system, apart from the heap. A block the kept
// texts take from the heap lies in pages a legend's fetch has already
// touched, resident however little of it the texts fill, and the heap
// cannot shrink below it; mapped apart, a block costs what is written.
class MappedMemory : public std::pmr::memory_resource {
    void* do_allocate(std::size_t bytes, std::size_t /*alignment: a page's*/) override {
        void* mapped =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            throw std::bad_alloc();
        }
        return mapped;
    }
    void do_deallocate(void* block, std::size_t bytes, std::size_t /*alignment*/) override {
        ::munmap(block, bytes);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
};

// The texts kept once for all rows (the senders of a mailbox: thousands,
// where a legend has hundreds of thousands of rows), each in its kept
// form. Rows are made on the fetching thread and read on the window's;
// a text stays for the process's life, so the rows never dangle.
class SharedTexts {
public:
    static SharedTexts& instance() {
        // Never destroyed: rows may outlive any order of static destruction.
        static auto* const texts = new SharedTexts();
        return *texts;
    }

    std::uint32_t numberOf(std::string_view kept) {
        const std::lock_guard lock(mutex_);
        if (const auto found = numbers_.find(kept); found != numbers_.end()) {
            return found->second;
        }
        auto* bytes = static_cast<char*>(pool_.allocate(kept.size(), 1));
        std::memcpy(bytes, kept.data(), kept.size());
        const std::string_view copy(bytes, kept.size());
        const auto number = static_cast<std::uint32_t>(texts_.size());
        numbers_.emplace(copy, number);
        texts_.push_back(copy);
        return number;
    }

    // Empty for a number never given.
    std::string_view text(std::uint64_t number) {
        const std::lock_guard lock(mutex_);
        return number < texts_.size() ? texts_[number] : std::string_view();
    }

private:
    std::mutex mutex_;
    // The texts and their index live in blocks of their own, not amid the
    // rows made beside them: a text first met late in a big legend would
    // otherwise hold a page of freed rows in the process once the legend
    // went, and a mailbox's thousands of senders hold most of its pages.
    MappedMemory mapped_;
    std::pmr::monotonic_buffer_resource pool_{kPoolBlock, &mapped_};
    std::pmr::unordered_map<std::string_view, std::uint32_t> numbers_{&pool_};
    std::pmr::vector<std::string_view> texts_{&pool_};
    static constexpr std::size_t kPoolBlock = 64 * 1024;
};

// A member of a kind's packed noun that the row's kept texts hold: the
// kept text at index as it is, or the topic made of it.
struct LiftedMember {
    const char* key;
    std::size_t text;
    bool topic;
};

// The members of a kind's packed noun that its kept texts hold: a row
// keeps them once, not also in its pressed noun.
std::span<const LiftedMember> liftedMembers(int kind) {
    static constexpr std::array<LiftedMember, 3> kMessage = {{
        {kNameKey, 0, false},
        {Message::kSenderKey, 1, false},
        {Message::kTopicKey, 0, true},
    }};
    if (kind == kMessageLegend) {
        return kMessage;
    }
    return {};
}

// The topic the mail crawler gives a message it was given none for: the
// subject after its first colon and the blanks that follow, without
// blanks. A topic is lifted only when it is exactly this, so a message
// whose topic came otherwise keeps its own in its pressed noun.
std::string topicOf(std::string_view subject) {
    constexpr std::string_view kLeading = " \t\n\v\f\r";
    const std::size_t colon = subject.find(':');
    const std::size_t start =
        subject.find_first_not_of(kLeading, colon == std::string_view::npos ? 0 : colon + 1);
    std::string topic;
    if (start == std::string_view::npos) {
        return topic;
    }
    for (const char c : subject.substr(start)) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            topic.push_back(c);
        }
    }
    return topic;
}

// The text a lifted member holds, of its kept text (UTF-8, else none).
std::optional<std::string> liftedText(const LiftedMember& member,
                                      std::optional<std::string_view> kept) {
    if (!kept) {
        return std::nullopt;
    }
    return member.topic ? topicOf(*kept) : std::string(*kept);
}

void appendText(std::u16string_view text, std::string& out) {
    if (const std::optional<std::string> utf8 = vestrel::toUtf8Strict(text)) {
        out.push_back(kUtf8);
        appendSevenBitNumber(utf8->size(), out);
        out.append(*utf8);
        return;
    }
    out.push_back(kUtf16);
    appendSevenBitNumber(text.size() * sizeof(char16_t), out);
    out.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// The text at position, moving past it.
std::u16string readText(std::string_view bytes, std::size_t& position) {
    if (position >= bytes.size()) {
        return {};
    }
    const char form = bytes[position++];
    if (form == kShared) {
        const std::string_view kept =
            SharedTexts::instance().text(readSevenBitNumber(bytes, position)
                                             .value_or(std::numeric_limits<std::uint64_t>::max()));
        std::size_t start = 0;
        return readText(kept, start);
    }
    const std::size_t length = std::min<std::uint64_t>(
        readSevenBitNumber(bytes, position).value_or(0), bytes.size() - position);
    const std::string_view text = bytes.substr(position, length);
    position += length;
    if (form == kUtf8) {
        return vestrel::fromUtf8Strict(text).value_or(std::u16string{});
    }
    std::u16string units(text.size() / sizeof(char16_t), u'\0');
    std::memcpy(units.data(), text.data(), units.size() * sizeof(char16_t));
    return units;
}

// The nouns the rows hold made: the nouns of rows not packed yet, and of
// packed rows once they were asked for theirs (a row on screen, a drag). A
// big legend's rows are mostly packed and never asked, so the nouns are
// kept beside the rows rather than eight bytes of every row's block.
class MadeNouns {
public:
    static MadeNouns& instance() {
        // Never destroyed: rows may outlive any order of static destruction.
        static auto* const nouns = new MadeNouns();
        return *nouns;
    }

    BaseNoun* find(const void* held) {
        const std::lock_guard lock(mutex_);
        const auto found = nouns_.find(held);
        return found != nouns_.end() ? found->second.get() : nullptr;
    }
    void keep(const void* held, vestrel::Ref<BaseNoun> noun) {
        vestrel::Ref<BaseNoun> replaced;
        const std::lock_guard lock(mutex_);
        replaced = std::exchange(nouns_[held], std::move(noun));
    }
    // The noun the block held, let go of once the lock is released.
    vestrel::Ref<BaseNoun> drop(const void* held) {
        const std::lock_guard lock(mutex_);
        const auto found = nouns_.find(held);
        if (found == nouns_.end()) {
            return {};
        }
        vestrel::Ref<BaseNoun> dropped = std::move(found->second);
        nouns_.erase(found);
        return dropped;
    }

private:
    std::mutex mutex_;
    std::unordered_map<const void*, vestrel::Ref<BaseNoun>> nouns_;
};

int pressKind(const BaseNoun& noun) {
    if (noun.isMessage()) {
        return kMessageLegend;
    }
    return noun.isPerson() ? kPeopleLegend : kFileLegend;
}

} // namespace

class DMUI_CLegendListData::Held {
public:
    static Held* make(vestrel::Ref<BaseNoun> noun, std::string_view texts, std::string_view pressed,
                      std::uint8_t kind, std::uint8_t lifted) {
        // A big legend holds hundreds of thousands of blocks, each rounded
        // up to 16 bytes by the allocator: 8 bytes less a head halve that.
        static_assert(sizeof(Held) == 16, "a row's block head grew past 16 bytes");
        const std::size_t size = texts.size() + pressed.size();
        // A packed row's block lives as long as the row: made while the rows
        // are made, it comes from their store.
        void* block = pressed.empty() ? ::operator new(sizeof(Held) + size)
                                      : RowStore::allocate(sizeof(Held) + size);
        auto* held =
            new (block) Held(static_cast<std::uint32_t>(texts.size()),
                             static_cast<std::uint32_t>(size), kind, !pressed.empty(), lifted);
        std::memcpy(held->bytes(), texts.data(), texts.size());
        std::memcpy(held->bytes() + texts.size(), pressed.data(), pressed.size());
        held->keepNoun(std::move(noun));
        return held;
    }
    void retain() { refs_.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            const vestrel::Ref<BaseNoun> noun = hasNoun_.load(std::memory_order_acquire)
                                                    ? MadeNouns::instance().drop(this)
                                                    : vestrel::Ref<BaseNoun>();
            const bool stored = packed;
            this->~Held();
            if (stored) {
                RowStore::deallocate(this);
            } else {
                ::operator delete(this);
            }
        }
    }
    // The noun made again from the packed one, kept once made; null before.
    BaseNoun* noun() const {
        return hasNoun_.load(std::memory_order_acquire) ? MadeNouns::instance().find(this)
                                                        : nullptr;
    }
    void keepNoun(vestrel::Ref<BaseNoun> noun) {
        if (noun) {
            MadeNouns::instance().keep(this, std::move(noun));
            hasNoun_.store(true, std::memory_order_release);
        }
    }
    std::string_view texts() const { return {bytes(), nounAt_}; }
    std::string_view pressed() const { return {bytes() + nounAt_, size_ - nounAt_}; }

    const std::uint8_t kind;
    const bool packed;
    // Bit i: the pressed noun's i-th lifted member (liftedMembers) is
    // emptied in it, and what the kept texts give.
    const std::uint8_t lifted;

private:
    Held(std::uint32_t nounAt, std::uint32_t size, std::uint8_t pressKind, bool isPacked,
         std::uint8_t liftedMembers)
        : kind(pressKind), packed(isPacked), lifted(liftedMembers), nounAt_(nounAt), size_(size) {}
    ~Held() = default;
    char* bytes() { return reinterpret_cast<char*>(this + 1); }
    const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }

    std::atomic<bool> hasNoun_{false};
    std::atomic<std::uint32_t> refs_{1};
    const std::uint32_t nounAt_;
    const std::uint32_t size_;
};

DMUI_CLegendListData::DMUI_CLegendListData(const DMUI_CLegendListData& other)
    : held_(other.held_), textHeight(other.textHeight), nameWidth(other.nameWidth),
      expanded(other.expanded), needsMeasure(other.needsMeasure) {
    if (held_ != nullptr) {
        held_->retain();
    }
}

DMUI_CLegendListData::~DMUI_CLegendListData() {
    if (held_ != nullptr) {
        held_->release();
    }
}

void* DMUI_CLegendListData::operator new(std::size_t size) {
    return RowStore::allocate(size);
}

void DMUI_CLegendListData::operator delete(void* item) noexcept {
    RowStore::deallocate(item);
}

void DMUI_CLegendListData::hold(vestrel::Ref<BaseNoun> noun, std::string_view texts,
                                std::string_view pressed, std::uint8_t kind, std::uint8_t lifted) {
    Held* replaced = Held::make(std::move(noun), texts, pressed, kind, lifted);
    if (held_ != nullptr) {
        held_->release();
    }
    held_ = replaced;
}

void DMUI_CLegendListData::setNoun(BaseNoun* noun) {
    if (noun == nullptr) {
        if (held_ != nullptr) {
            held_->release();
            held_ = nullptr;
        }
        return;
    }
    hold(vestrel::Ref<BaseNoun>::retain(noun), {}, {}, 0, 0);
}

void DMUI_CLegendListData::keepTexts(std::initializer_list<std::u16string_view> texts,
                                     std::size_t shared) {
    std::string bytes;
    std::size_t index = 0;
    for (const std::u16string_view text : texts) {
        if (index++ != shared) {
            appendText(text, bytes);
            continue;
        }
        std::string kept;
        appendText(text, kept);
        bytes.push_back(kShared);
        appendSevenBitNumber(SharedTexts::instance().numberOf(kept), bytes);
    }
    // Texts go before the packed noun, whether it is packed yet or not.
    if (held_ == nullptr) {
        hold({}, bytes, {}, 0, 0);
        return;
    }
    if (held_->lifted != 0) {
        // The packed noun takes its lifted texts back before they change.
        const std::optional<PackedNoun> whole = packed();
        const int kind = held_->kind;
        hold(vestrel::Ref<BaseNoun>::retain(held_->noun()), bytes, {}, 0, 0);
        if (whole) {
            holdPacked(*whole, kind);
        }
        return;
    }
    hold(vestrel::Ref<BaseNoun>::retain(held_->noun()), bytes, held_->pressed(), held_->kind, 0);
}

std::string_view DMUI_CLegendListData::texts() const {
    return held_ != nullptr ? held_->texts() : std::string_view{};
}

std::optional<std::string_view> DMUI_CLegendListData::keptUtf8(std::size_t index) const {
    std::string_view kept = texts();
    std::size_t position = 0;
    for (std::size_t skipped = 0; skipped < index && position < kept.size(); ++skipped) {
        readText(kept, position);
    }
    if (position < kept.size() && kept[position] == kShared) {
        ++position;
        kept = SharedTexts::instance().text(
            readSevenBitNumber(kept, position).value_or(std::numeric_limits<std::uint64_t>::max()));
        position = 0;
    }
    if (position >= kept.size() || kept[position++] != kUtf8) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> length = readSevenBitNumber(kept, position);
    if (!length || *length > kept.size() - position) {
        return std::nullopt;
    }
    return kept.substr(position, *length);
}

std::u16string DMUI_CLegendListData::keptText(std::size_t index) const {
    const std::string_view kept = texts();
    std::size_t position = 0;
    for (std::size_t skipped = 0; skipped < index && position < kept.size(); ++skipped) {
        readText(kept, position);
    }
    return readText(kept, position);
}

std::optional<PackedNoun> DMUI_CLegendListData::packed() const {
    if (held_ == nullptr || !held_->packed) {
        return std::nullopt;
    }
    std::optional<std::string> bytes = NounPress::forKind(held_->kind).unpress(held_->pressed());
    const std::span<const LiftedMember> members = liftedMembers(held_->kind);
    for (std::size_t i = 0; i < members.size() && bytes; ++i) {
        if ((held_->lifted & (1U << i)) == 0) {
            continue;
        }
        const std::optional<std::string> text = liftedText(members[i], keptUtf8(members[i].text));
        bytes = text ? PackedNoun::putString(*bytes, members[i].key, *text) : std::nullopt;
    }
    if (!bytes) {
        return std::nullopt;
    }
    return PackedNoun::fromBytes(std::move(*bytes));
}

BaseNoun* DMUI_CLegendListData::noun() const {
    if (held_ == nullptr) {
        return nullptr;
    }
    BaseNoun* held = held_->noun();
    if (held == nullptr && held_->packed) {
        BaseNoun* made = nullptr;
        const std::optional<PackedNoun> packedNoun = packed();
        if (packedNoun && packedNoun->unpack(made) == nullptr) {
            held_->keepNoun(vestrel::Ref<BaseNoun>::retain(made));
            held = made;
        }
    }
    return held;
}

vestrel::Ref<BaseNoun> DMUI_CLegendListData::handOutNoun() const {
    BaseNoun* held = held_ != nullptr ? held_->noun() : nullptr;
    if (held_ == nullptr || held != nullptr || !held_->packed) {
        return vestrel::Ref<BaseNoun>::retain(held);
    }
    BaseNoun* made = nullptr;
    const std::optional<PackedNoun> packedNoun = packed();
    if (!packedNoun || packedNoun->unpack(made) != nullptr) {
        return {};
    }
    return vestrel::Ref<BaseNoun>::retain(made);
}

std::u16string DMUI_CLegendListData::nounString(const char* key) const {
    if (held_ == nullptr) {
        return {};
    }
    if (BaseNoun* held = held_->noun(); held != nullptr || !held_->packed) {
        return held != nullptr ? held->getStringProperty(key) : std::u16string();
    }
    const std::optional<PackedNoun> packedNoun = packed();
    const std::optional<std::string> bytes =
        packedNoun ? packedNoun->stringMember(key) : std::nullopt;
    return bytes ? fromCarriedUtf8(*bytes) : std::u16string();
}

std::int64_t DMUI_CLegendListData::nounInt64(const char* key) const {
    if (held_ == nullptr) {
        return 0;
    }
    if (BaseNoun* held = held_->noun(); held != nullptr || !held_->packed) {
        return held != nullptr ? held->getInt64Property(key) : 0;
    }
    const std::optional<PackedNoun> packedNoun = packed();
    return packedNoun ? packedNoun->int64Property(key) : 0;
}

std::int16_t DMUI_CLegendListData::pixels(int measure) {
    return static_cast<std::int16_t>(std::clamp<int>(measure,
                                                     std::numeric_limits<std::int16_t>::min(),
                                                     std::numeric_limits<std::int16_t>::max()));
}

void DMUI_CLegendListData::packNoun() {
    BaseNoun* held = held_ != nullptr ? held_->noun() : nullptr;
    if (held == nullptr || held_->packed) {
        return;
    }
    const std::optional<PackedNoun> packedNoun = PackedNoun::pack(*held);
    if (packedNoun) {
        holdPacked(*packedNoun, pressKind(*held));
    }
}

void DMUI_CLegendListData::holdPacked(const PackedNoun& packed, int kind) {
    std::string bytes = packed.bytes();
    std::uint8_t lifted = 0;
    const std::span<const LiftedMember> members = liftedMembers(kind);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::optional<std::string> text = liftedText(members[i], keptUtf8(members[i].text));
        if (std::optional<std::string> without =
                text ? PackedNoun::liftString(bytes, members[i].key, *text) : std::nullopt) {
            bytes = std::move(*without);
            lifted |= static_cast<std::uint8_t>(1U << i);
        }
    }
    std::string pressed;
    NounPress::forKind(kind).press(bytes, pressed);
    // Copies made before keep the noun as it was.
    hold({}, texts(), pressed, static_cast<std::uint8_t>(kind), lifted);
}

} // namespace orvane::app
