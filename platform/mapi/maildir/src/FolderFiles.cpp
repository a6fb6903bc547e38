#include "FolderFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace orvane::platform::mapi::maildir {

namespace {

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

} // namespace

std::string_view FolderFiles::uniqueOf(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    if (colon != std::string_view::npos &&
        (name.substr(colon, 3) == ":2," || name.substr(colon, 3) == ":1,")) {
        return name.substr(0, colon);
    }
    return name;
}

FolderFiles::FolderFiles(const std::vector<std::string>& places) : FolderFiles(joined(places)) {}

FolderFiles::FolderFiles(std::string listed) : text_(std::move(listed)) {
    text_.shrink_to_fit();
    // Each place by its unique name, whose first bytes, read as one number,
    // tell most names apart without comparing them byte by byte.
    struct Listed {
        std::uint64_t head;
        std::string_view unique;
        std::uint32_t start;
    };
    std::vector<Listed> order;
    order.reserve(static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\0')) + 1);
    for (std::size_t start = 0; start < text_.size();) {
        const std::size_t end = std::min(text_.find('\0', start), text_.size());
        const std::string_view unique =
            uniqueOfPlace(std::string_view(text_).substr(start, end - start));
        order.push_back({headOf(unique), unique, static_cast<std::uint32_t>(start)});
        start = end + 1;
    }
    std::sort(order.begin(), order.end(), [](const Listed& a, const Listed& b) {
        return std::tie(a.head, a.unique, a.start) < std::tie(b.head, b.unique, b.start);
    });
    starts_.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Of two places of one message the later listed is kept.
        if (i + 1 < order.size() && order[i + 1].unique == order[i].unique) {
            dead_ += std::strlen(text_.data() + order[i].start) + 1;
            continue;
        }
        starts_.push_back(order[i].start);
    }
    compactWhenMostlyDead();
}

std::string_view FolderFiles::placeAt(std::size_t index) const {
    const char* start = text_.data() + starts_[index];
    return {start, std::strlen(start)};
}

std::size_t FolderFiles::lowerBound(std::string_view unique) const {
    const auto found = std::lower_bound(starts_.begin(), starts_.end(), unique,
                                        [&](std::uint32_t start, std::string_view sought) {
                                            return uniqueOfPlace(text_.data() + start) < sought;
                                        });
    return static_cast<std::size_t>(found - starts_.begin());
}

std::string FolderFiles::find(std::string_view unique) const {
    const std::size_t index = lowerBound(unique);
    if (index < starts_.size() && uniqueOfPlace(placeAt(index)) == unique) {
        return std::string(placeAt(index));
    }
    return {};
}

std::string FolderFiles::put(std::string_view place) {
    const std::string_view unique = uniqueOfPlace(place);
    const std::size_t index = lowerBound(unique);
    std::string before;
    const bool known = index < starts_.size() && uniqueOfPlace(placeAt(index)) == unique;
    if (known) {
        before = placeAt(index);
        if (before == place) {
            return before;
        }
        dead_ += before.size() + 1;
    }
    const auto start = static_cast<std::uint32_t>(text_.size());
    text_.append(place);
    text_.push_back('\0');
    if (known) {
        starts_[index] = start;
    } else {
        starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(index), start);
    }
    compactWhenMostlyDead();
    return before;
}

bool FolderFiles::erase(std::string_view place) {
    const std::size_t index = lowerBound(uniqueOfPlace(place));
    if (index >= starts_.size() || placeAt(index) != place) {
        return false;
    }
    dead_ += place.size() + 1;
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(index));
    compactWhenMostlyDead();
    return true;
}

std::vector<std::string_view> FolderFiles::places() const {
    std::vector<std::string_view> out;
    out.reserve(starts_.size());
    for (std::size_t i = 0; i < starts_.size(); ++i) {
        out.push_back(placeAt(i));
    }
    return out;
}

// Places taken out or replaced leave their text behind until it is most of
// the buffer; the buffer is then written again with the living ones.
void FolderFiles::compactWhenMostlyDead() {
    if (dead_ <= text_.size() / 2) {
        return;
    }
    std::string text;
    text.reserve(text_.size() - dead_);
    for (std::uint32_t& start : starts_) {
        const char* place = text_.data() + start;
        start = static_cast<std::uint32_t>(text.size());
        text.append(place);
        text.push_back('\0');
    }
    text_ = std::move(text);
    dead_ = 0;
}

} // namespace orvane::platform::mapi::maildir
