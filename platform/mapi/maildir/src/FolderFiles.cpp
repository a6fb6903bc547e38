#include "FolderFiles.h"

#include "orvane/platform/mapi/maildir/MessageEntryId.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace orvane::platform::mapi::maildir {

namespace {

// Places a block holds when written whole; a block that grows to twice
// this is split. A look-up reads at most one block from its start.
constexpr std::size_t kBlockPlaces = 64;
// A shared start or end is told in one byte.
constexpr std::size_t kMostShared = 255;

std::string_view nameOf(std::string_view place) {
    const std::size_t slash = place.rfind('/');
    return slash == std::string_view::npos ? place : place.substr(slash + 1);
}

std::string_view uniqueOfPlace(std::string_view place) {
    return FolderFiles::uniqueOf(nameOf(place));
}

// The first eight bytes of a name as a number that orders as they do.
std::uint64_t headOf(std::string_view name) {
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        head = (head << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0U);
    }
    return head;
}

std::string joined(const std::vector<std::string>& places) {
    std::size_t bytes = 0;
    for (const std::string& place : places) {
        bytes += place.size() + 1;
    }
    std::string text;
    text.reserve(bytes);
    for (const std::string& place : places) {
        text.append(place);
        text.push_back('\0');
    }
    return text;
}

void appendLength(std::string& out, std::size_t length) {
    while (length >= 0x80) {
        out.push_back(static_cast<char>(0x80 | (length & 0x7f)));
        length >>= 7;
    }
    out.push_back(static_cast<char>(length));
}

std::size_t readLength(std::string_view bytes, std::size_t& at) {
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        length |= static_cast<std::size_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) {
            return length;
        }
    }
}

// One place as written after previous: how much of previous's start and end
// it shares, then the rest.
void appendPlace(std::string& out, std::string_view previous, std::string_view place) {
    const std::size_t most = std::min(previous.size(), place.size());
    std::size_t start = 0;
    while (start < std::min(most, kMostShared) && previous[start] == place[start]) {
        ++start;
    }
    std::size_t end = 0;
    while (end < std::min(most - start, kMostShared) &&
           previous[previous.size() - 1 - end] == place[place.size() - 1 - end]) {
        ++end;
    }
    out.push_back(static_cast<char>(start));
    out.push_back(static_cast<char>(end));
    appendLength(out, place.size() - start - end);
    out.append(place.substr(start, place.size() - start - end));
}

// Reads a block's places one after another.
class PlaceReader {
public:
    explicit PlaceReader(std::string_view bytes) : bytes_(bytes) {}

    bool done() const { return at_ >= bytes_.size(); }

    // The next place, built from the one before it.
    const std::string& next() {
        const auto start = static_cast<unsigned char>(bytes_[at_]);
        const auto end = static_cast<unsigned char>(bytes_[at_ + 1]);
        at_ += 2;
        const std::size_t length = readLength(bytes_, at_);
        spare_.assign(place_, 0, start);
        spare_.append(bytes_.substr(at_, length));
        spare_.append(place_, place_.size() - end, end);
        at_ += length;
        place_.swap(spare_);
        return place_;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    std::string place_;
    std::string spare_;
};

} // namespace

std::string_view FolderFiles::uniqueOf(std::string_view name) {
    return uniqueNameOf(name);
}

FolderFiles::FolderFiles(const std::vector<std::string>& places) : FolderFiles(joined(places)) {}

FolderFiles::FolderFiles(const std::string& listed) {
    // Each place by its unique name, whose first bytes, read as one number,
    // tell most names apart without comparing them byte by byte.
    struct Listed {
        std::uint64_t head;
        std::string_view unique;
        std::string_view place;
    };
    std::vector<Listed> order;
    order.reserve(static_cast<std::size_t>(std::count(listed.begin(), listed.end(), '\0')) + 1);
    for (std::size_t start = 0; start < listed.size();) {
        const std::size_t end = std::min(listed.find('\0', start), listed.size());
        const std::string_view place = std::string_view(listed).substr(start, end - start);
        const std::string_view unique = uniqueOfPlace(place);
        order.push_back({headOf(unique), unique, place});
        start = end + 1;
    }
    // Of two places of one message the later listed is kept: the stable
    // sort keeps them in the order listed.
    std::stable_sort(order.begin(), order.end(), [](const Listed& a, const Listed& b) {
        return std::tie(a.head, a.unique) < std::tie(b.head, b.unique);
    });
    std::vector<std::string_view> block;
    block.reserve(kBlockPlaces);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && order[i + 1].unique == order[i].unique) {
            continue;
        }
        block.push_back(order[i].place);
        if (block.size() == kBlockPlaces || i + 1 == order.size()) {
            blocks_.push_back(encode(block.data(), block.size()));
            size_ += block.size();
            block.clear();
        }
    }
}

FolderFiles::Block FolderFiles::encode(const std::string_view* first, std::size_t count) {
    std::string out;
    std::string_view previous;
    for (std::size_t i = 0; i < count; ++i) {
        appendPlace(out, previous, first[i]);
        previous = first[i];
    }
    // Copied to a string of its own size: what the appending left spare
    // would otherwise stay with the block.
    return Block{std::string(out), count};
}

FolderFiles::Block FolderFiles::encode(const std::vector<std::string>& places, std::size_t from,
                                       std::size_t count) {
    const std::vector<std::string_view> views(places.begin() + static_cast<std::ptrdiff_t>(from),
                                              places.begin() +
                                                  static_cast<std::ptrdiff_t>(from + count));
    return encode(views.data(), count);
}

std::vector<std::string> FolderFiles::decode(const Block& block) {
    std::vector<std::string> places;
    places.reserve(block.count);
    for (PlaceReader reader(block.bytes); !reader.done();) {
        places.push_back(reader.next());
    }
    return places;
}

std::string_view FolderFiles::firstOf(const Block& block) {
    // The first place shares nothing with one before it: it is written whole.
    std::size_t at = 2;
    const std::size_t length = readLength(block.bytes, at);
    return std::string_view(block.bytes).substr(at, length);
}

std::size_t FolderFiles::blockFor(std::string_view unique) const {
    const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), unique,
                                        [](std::string_view sought, const Block& block) {
                                            return sought < uniqueOfPlace(firstOf(block));
                                        });
    return after == blocks_.begin() ? 0 : static_cast<std::size_t>(after - blocks_.begin()) - 1;
}

std::string FolderFiles::find(std::string_view unique) const {
    if (blocks_.empty()) {
        return {};
    }
    for (PlaceReader reader(blocks_[blockFor(unique)].bytes); !reader.done();) {
        const std::string& place = reader.next();
        const std::string_view here = uniqueOfPlace(place);
        if (here == unique) {
            return place;
        }
        if (unique < here) {
            break;
        }
    }
    return {};
}

std::string FolderFiles::put(std::string_view place) {
    const std::string_view unique = uniqueOfPlace(place);
    if (blocks_.empty()) {
        blocks_.push_back(encode(&place, 1));
        size_ = 1;
        return {};
    }
    const std::size_t index = blockFor(unique);
    std::vector<std::string> places = decode(blocks_[index]);
    const auto at = std::lower_bound(places.begin(), places.end(), unique,
                                     [](const std::string& listed, std::string_view sought) {
                                         return uniqueOfPlace(listed) < sought;
                                     });
    std::string before;
    if (at != places.end() && uniqueOfPlace(*at) == unique) {
        before = *at;
        if (before == place) {
            return before;
        }
        *at = std::string(place);
    } else {
        places.insert(at, std::string(place));
        ++size_;
    }
    if (places.size() < 2 * kBlockPlaces) {
        blocks_[index] = encode(places, 0, places.size());
    } else {
        const std::size_t half = places.size() / 2;
        blocks_[index] = encode(places, 0, half);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                       encode(places, half, places.size() - half));
    }
    return before;
}

bool FolderFiles::erase(std::string_view place) {
    if (blocks_.empty()) {
        return false;
    }
    const std::size_t index = blockFor(uniqueOfPlace(place));
    std::vector<std::string> places = decode(blocks_[index]);
    const auto at = std::find(places.begin(), places.end(), place);
    if (at == places.end()) {
        return false;
    }
    places.erase(at);
    --size_;
    if (places.empty()) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
        blocks_[index] = encode(places, 0, places.size());
    }
    return true;
}

std::vector<std::string> FolderFiles::places() const {
    std::vector<std::string> out;
    out.reserve(size_);
    for (const Block& block : blocks_) {
        std::vector<std::string> some = decode(block);
        std::move(some.begin(), some.end(), std::back_inserter(out));
    }
    return out;
}

} // namespace orvane::platform::mapi::maildir
