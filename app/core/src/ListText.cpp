#include "orvane/app/ListText.h"

#include "orvane/app/LegendStrings.h"
#include "orvane/app/ProgramStrings.h"

#include <string>

namespace orvane::app {

namespace {

void replaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
    std::u16string result;
    std::size_t start = 0;
    for (std::size_t hit = text.find(from); hit != std::u16string::npos;
         hit = text.find(from, start)) {
        result.append(text, start, hit - start);
        result.append(to);
        start = hit + from.size();
    }
    result.append(text, start);
    text = std::move(result);
}

bool isTrailingSpace(char16_t c) {
    return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t';
}

// What iswspace accepts in the C locale.
bool isLeadingSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

std::u16string asciiNumber(std::uint32_t value) {
    std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

} // namespace

std::u16string lowerAscii(std::u16string_view text) {
    std::u16string result(text);
    for (char16_t& c : result) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return result;
}

int compareText(std::u16string_view a, std::u16string_view b) {
    return a.compare(b);
}

std::u16string removeReplyMarks(std::u16string_view loweredSubject) {
    std::u16string key(loweredSubject);
    static const std::u16string reply = loadString(kStringReplyMark);
    static const std::u16string forward = loadString(kStringForwardMark);
    replaceAll(key, reply, u"");
    replaceAll(key, forward, u"");
    return key;
}

std::u16string cleanPreviewText(std::u16string_view text) {
    std::u16string result(text);
    replaceAll(result, u"\r", u"");
    replaceAll(result, u"\n\n", u"\n");
    replaceAll(result, u"\n", u"\r\n");
    replaceAll(result, u"\t", u"    ");
    std::size_t first = 0;
    while (first < result.size() && isLeadingSpace(result[first])) {
        ++first;
    }
    std::size_t end = result.size();
    while (end > first && isTrailingSpace(result[end - 1])) {
        --end;
    }
    result = result.substr(first, end - first);
    if (!result.empty()) {
        result += u"\r\n";
    }
    return result;
}

std::u16string formatFileSize(std::uint32_t size) {
    constexpr std::uint32_t kMebibyte = 1048576;
    if (size > kMebibyte) {
        return asciiNumber(size / kMebibyte) + u" MB";
    }
    // 64-bit so that the rounding up cannot wrap near the top of the range.
    auto kilobytes = static_cast<std::uint32_t>((std::uint64_t{size} + 1023) / 1024);
    return asciiNumber(kilobytes) + u" KB";
}

std::u16string normalizeText(std::u16string_view text) {
    std::u16string result;
    char16_t previous = u' ';
    for (char16_t c : text) {
        if (c == u'\t') {
            result += u' ';
        } else if (c == u'\r') {
            continue;
        } else if (c == u'\n') {
            if (previous != u'\n') {
                result += u"\r\n";
            }
            previous = u'\n';
        } else {
            result += c;
            previous = c;
        }
    }
    return result;
}

} // namespace orvane::app
