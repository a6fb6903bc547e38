#include "HeaderScan.h"

#include <algorithm>
#include <cctype>

namespace orvane::platform::mapi::maildir {

namespace {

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
    while (!bytes.empty()) {
        const std::size_t lineEnd = bytes.find('\n');
        const std::size_t length = lineEnd == std::string_view::npos ? bytes.size() : lineEnd + 1;
        if (inLongLine_) {
            if (cuttingLine_) {
                cuts_.back().end += length;
            }
            pendingAt_ += length;
            if (lineEnd != std::string_view::npos) {
                inLongLine_ = cuttingLine_ = false;
            }
            bytes.remove_prefix(length);
            continue;
        }
        if (lineEnd == std::string_view::npos) {
            pending_.append(bytes);
            break;
        }
        if (pending_.empty()) {
            lineEnded(bytes.substr(0, length));
        } else {
            pending_.append(bytes.substr(0, length));
            const std::string line = std::move(pending_);
            pending_.clear();
            lineEnded(line);
        }
        bytes.remove_prefix(length);
    }
    // No line is held longer than what may be kept of it: a header line is
    // cut there, a line of a body (which only a boundary line matters of)
    // skipped once it is longer than any header block.
    if (inHead_ && pending_.size() > bounds_.field) {
        cutLongHeadLine();
    } else if (!inHead_ && pending_.size() > bounds_.block) {
        pendingAt_ += pending_.size();
        pending_.clear();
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
        lineEnded(line);
    }
}

std::size_t HeaderScan::settled() const {
    // A header line is decided on once it is read to its end.
    if (!finished_ && inHead_ && !inLongLine_) {
        return pendingAt_;
    }
    return fed_;
}

HeaderScan::Run HeaderScan::runAt(std::size_t output) const {
    constexpr std::size_t kNoEnd = static_cast<std::size_t>(-1);
    auto next = std::upper_bound(cuts_.begin(), cuts_.end(), output,
                                 [](std::size_t at, const Cut& cut) { return at < cut.output; });
    const std::size_t nextBegin = next == cuts_.end() ? kNoEnd : next->begin;
    if (next == cuts_.begin()) {
        return {false, output, nextBegin - output};
    }
    const Cut& cut = *(next - 1);
    if (cut.lineEnd && output == cut.output) {
        return {true, 0, 1};
    }
    const std::size_t file = cut.end + (output - cut.output - (cut.lineEnd ? 1 : 0));
    return {false, file, nextBegin - file};
}

std::size_t HeaderScan::outputOf(std::size_t file) const {
    auto after = std::upper_bound(cuts_.begin(), cuts_.end(), file,
                                  [](std::size_t at, const Cut& cut) { return at < cut.end; });
    if (after == cuts_.begin()) {
        return file;
    }
    const Cut& cut = *(after - 1);
    return cut.output + (cut.lineEnd ? 1 : 0) + (file - cut.end);
}

void HeaderScan::mend(std::size_t offset, char* bytes, std::size_t size) const {
    // The spans follow each other, so their ends rise as their starts do.
    auto span = std::upper_bound(mended_.begin(), mended_.end(), offset,
                                 [](std::size_t at, const Span& s) { return at < s.end; });
    for (; span != mended_.end() && span->begin < offset + size; ++span) {
        const std::size_t from = std::max(span->begin, offset) - offset;
        const std::size_t to = std::min(span->end, offset + size) - offset;
        std::replace(bytes + from, bytes + to, '\0', ' ');
    }
}

void HeaderScan::lineEnded(std::string_view line) {
    const std::size_t at = pendingAt_;
    pendingAt_ += line.size();
    takeLine(line, at);
}

void HeaderScan::takeLine(std::string_view line, std::size_t at) {
    if (inHead_) {
        takeHeadLine(line, at, true);
        return;
    }
    std::string_view bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r' || bare.back() == ' ' ||
                             bare.back() == '\t')) {
        bare.remove_suffix(1);
    }
    if (bare.substr(0, 2) != "--") {
        return;
    }
    if (boundaries_.count(std::string(bare.substr(2))) != 0) {
        inHead_ = true;
        block_ = Block{};
        fieldKept_ = 0;
        fieldLeftOut_ = false;
    }
}

void HeaderScan::takeHeadLine(std::string_view line, std::size_t at, bool whole) {
    std::string_view bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) {
        bare.remove_suffix(1);
    }
    // Only a line read to its end can be the blank one that ends the block.
    if (bare.empty() && whole) {
        keep(line, at);
        endBlock();
        return;
    }
    if (line.front() != ' ' && line.front() != '\t') {
        // A new header: it has the whole room of one, or none.
        fieldLeftOut_ = block_.fields >= bounds_.fields ||
                        block_.text.size() + bounds_.field + 1 > bounds_.block;
        if (!fieldLeftOut_) {
            ++block_.fields;
            fieldKept_ = 0;
        }
    }
    if (fieldLeftOut_) {
        leaveOut(at, at + line.size(), false);
        return;
    }
    const std::size_t room = bounds_.field - fieldKept_;
    if (line.size() <= room) {
        keep(line, at);
        fieldKept_ += line.size();
        return;
    }
    // Cut before a UTF-8 character's continuation bytes, not among them.
    std::size_t kept = room;
    while (kept > 0 && room - kept < 3 && (static_cast<unsigned char>(line[kept]) & 0xC0) == 0x80) {
        --kept;
    }
    fieldLeftOut_ = true;
    if (kept == 0) {
        leaveOut(at, at + line.size(), false);
        return;
    }
    keep(line.substr(0, kept), at);
    block_.text.push_back('\n');
    fieldKept_ += kept;
    leaveOut(at + kept, at + line.size(), true);
}

void HeaderScan::keep(std::string_view line, std::size_t at) {
    block_.text.append(line);
    if (line.find('\0') == std::string_view::npos) {
        return;
    }
    // One span from a block's first line with a NUL to its last: every byte
    // between lies in the block too.
    if (block_.mendedSpan != 0) {
        mended_[block_.mendedSpan - 1].end = at + line.size();
    } else {
        mended_.push_back({at, at + line.size()});
        block_.mendedSpan = mended_.size();
    }
}

void HeaderScan::leaveOut(std::size_t begin, std::size_t end, bool lineEnd) {
    if (!cuts_.empty() && cuts_.back().end == begin) {
        cuts_.back().end = end;
        cuts_.back().lineEnd = cuts_.back().lineEnd || lineEnd;
        return;
    }
    cuts_.push_back({begin, end, lineEnd, outputOf(begin)});
}

// A header line still being read has outgrown what may be kept of it: it is
// decided on now, and the rest of it, read later, is left out too.
void HeaderScan::cutLongHeadLine() {
    const std::string line = std::move(pending_);
    pending_.clear();
    const std::size_t at = pendingAt_;
    pendingAt_ += line.size();
    takeHeadLine(line, at, false);
    inLongLine_ = cuttingLine_ = true;
}

void HeaderScan::endBlock() {
    const std::string_view head = block_.text;
    if (std::string boundary = boundaryIn(head); !boundary.empty()) {
        boundaries_.insert(std::move(boundary));
    }
    const bool attachedMessage = lowered(head).find("message/rfc822") != std::string::npos;
    inHead_ = attachedMessage;
    block_ = Block{};
    fieldKept_ = 0;
    fieldLeftOut_ = false;
}

} // namespace orvane::platform::mapi::maildir
