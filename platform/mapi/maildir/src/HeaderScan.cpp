#include "HeaderScan.h"

#include <algorithm>
#include <cctype>

namespace orvane::platform::mapi::maildir {

namespace {

// A header block is mended of NULs only up to this size.
constexpr std::size_t kLongestHeaderBlock = 1024 * 1024;

std::string lowered(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The boundary a multipart's header block names, or "".
std::string boundaryIn(std::string_view head) {
    const std::string lower = lowered(head);
    const std::size_t at = lower.find("boundary=");
    if (at == std::string::npos) {
        return {};
    }
    std::string_view value = head.substr(at + 9);
    if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
        return std::string(value.substr(0, value.find('"')));
    }
    const std::size_t end = value.find_first_of(" \t\r\n;");
    return std::string(value.substr(0, end));
}

} // namespace

void HeaderScan::feed(std::string_view bytes) {
    fed_ += bytes.size();
    std::size_t lineEnd = bytes.find('\n');
    if (lineEnd == std::string_view::npos) {
        pending_.append(bytes);
    } else {
        if (pending_.empty()) {
            lineEnded(bytes.substr(0, lineEnd + 1));
        } else {
            pending_.append(bytes.substr(0, lineEnd + 1));
            const std::string line = std::move(pending_);
            pending_.clear();
            lineEnded(line);
        }
        bytes.remove_prefix(lineEnd + 1);
        while ((lineEnd = bytes.find('\n')) != std::string_view::npos) {
            lineEnded(bytes.substr(0, lineEnd + 1));
            bytes.remove_prefix(lineEnd + 1);
        }
        pending_.assign(bytes);
    }
    // A line longer than any header block is held is skipped to its end,
    // so a file without line ends is never held whole.
    if (pending_.size() > kLongestHeaderBlock) {
        pendingAt_ += pending_.size();
        pending_.clear();
        block_.whole = false;
        inLongLine_ = true;
    }
}

void HeaderScan::finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    if (!pending_.empty() && !inLongLine_) {
        const std::string line = std::move(pending_);
        pending_.clear();
        pendingAt_ += line.size();
        takeLine(line);
    }
    if (inHead_ && block_.whole && block_.text.find('\0') != std::string::npos) {
        mended_.push_back({block_.offset, block_.offset + block_.text.size()});
    }
}

std::size_t HeaderScan::settled() const {
    if (!finished_ && inHead_ && block_.whole) {
        return block_.offset;
    }
    return fed_;
}

void HeaderScan::mend(std::size_t offset, char* bytes, std::size_t size) const {
    // The blocks follow each other, so their ends rise as their starts do.
    auto span = std::upper_bound(mended_.begin(), mended_.end(), offset,
                                 [](std::size_t at, const Span& s) { return at < s.end; });
    for (; span != mended_.end() && span->begin < offset + size; ++span) {
        const std::size_t from = std::max(span->begin, offset) - offset;
        const std::size_t to = std::min(span->end, offset + size) - offset;
        std::replace(bytes + from, bytes + to, '\0', ' ');
    }
}

void HeaderScan::lineEnded(std::string_view line) {
    pendingAt_ += line.size();
    if (inLongLine_) {
        inLongLine_ = false; // its end; a header block with it stays as it is
    } else {
        takeLine(line);
    }
}

void HeaderScan::takeLine(std::string_view line) {
    std::string_view bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) {
        bare.remove_suffix(1);
    }
    if (inHead_) {
        if (block_.text.size() + line.size() <= kLongestHeaderBlock) {
            block_.text.append(line);
        } else {
            block_.whole = false;
        }
        if (bare.empty()) {
            endBlock();
        }
        return;
    }
    while (!bare.empty() && (bare.back() == ' ' || bare.back() == '\t')) {
        bare.remove_suffix(1);
    }
    if (bare.substr(0, 2) != "--") {
        return;
    }
    if (boundaries_.count(std::string(bare.substr(2))) != 0) {
        inHead_ = true;
        block_ = Block{};
        block_.offset = pendingAt_;
    }
}

void HeaderScan::endBlock() {
    const std::string_view head = block_.text;
    if (std::string boundary = boundaryIn(head); !boundary.empty()) {
        boundaries_.insert(std::move(boundary));
    }
    const bool attachedMessage = lowered(head).find("message/rfc822") != std::string::npos;
    if (block_.whole && block_.text.find('\0') != std::string::npos) {
        mended_.push_back({block_.offset, block_.offset + block_.text.size()});
    }
    inHead_ = attachedMessage;
    block_ = Block{};
    block_.offset = pendingAt_;
}

} // namespace orvane::platform::mapi::maildir
