#include "orvane/watcher/ShellUtilities.h"

#include "orvane/watcher/TitleRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <orvane/platform/shell/FileStatus.h>
#include <vestrel/NounUrl.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/WideText.h>

namespace orvane::watcher {

namespace {

constexpr std::size_t kNone = std::u16string_view::npos;

std::size_t lastSeparator(std::u16string_view text) {
    return text.find_last_of(u"\\/");
}

// Applications whose titles read "name : ..." and "name @ ...".
bool usesColonTitle(int id) {
    return id == 3 || id == 5;
}
bool usesAtTitle(int id) {
    return id == 3 || id == 4 || id == 5 || id == 24;
}

constexpr int kPageLayoutApplication = 1;
constexpr int kWebEditorApplication = 2;

} // namespace

std::u16string extensionOf(std::u16string_view text) {
    const std::size_t separator = lastSeparator(text);
    const std::u16string_view last = separator == kNone ? text : text.substr(separator + 1);
    const std::size_t dot = last.rfind(u'.');
    if (dot == kNone) {
        return {};
    }
    return vestrel::toLowerCopy(last.substr(dot + 1));
}

std::u16string fileNameOf(std::u16string_view path) {
    const std::size_t separator = lastSeparator(path);
    return std::u16string(separator == kNone ? path : path.substr(separator + 1));
}

void splitPath(std::u16string_view path, std::u16string& folder, std::u16string& fileName) {
    folder.clear();
    fileName.clear();
    const std::size_t separator = lastSeparator(path);
    if (separator == kNone) {
        return;
    }
    folder = path.substr(0, separator);
    fileName = path.substr(separator + 1);
}

std::u16string nameFromTitle(std::u16string_view title, int applicationId) {
    const std::size_t dash = title.rfind(u'-');
    const std::size_t at = title.rfind(u'@');
    const std::size_t colon = title.rfind(u':');
    const std::size_t separator = lastSeparator(title);
    const auto afterStart = [](std::size_t position) { return position != kNone && position > 0; };
    const auto precededByBlank = [&](std::size_t position) {
        return afterStart(position) && title[position - 1] == u' ';
    };

    if (precededByBlank(dash)) {
        return std::u16string(title.substr(0, dash - 1));
    }
    if (applicationId == kPageLayoutApplication) {
        if (afterStart(at) && dash != kNone) {
            return std::u16string(title.substr(0, at));
        }
    } else if (usesColonTitle(applicationId) && afterStart(colon) && title[colon - 1] != u' ') {
        return std::u16string(title.substr(0, colon));
    } else if (usesAtTitle(applicationId) && precededByBlank(at)) {
        return std::u16string(title.substr(0, at - 1));
    }
    if (afterStart(separator)) {
        return std::u16string(title.substr(separator + 1));
    }
    return std::u16string(title);
}

std::u16string documentNameFromTitle(std::u16string_view title, int applicationId) {
    if (TitleRules::hasForms(applicationId)) {
        return TitleRules::read(title, applicationId).name;
    }
    if (applicationId == kWebEditorApplication) {
        return vestrel::urlUnescape(fileNameOf(title));
    }
    return nameFromTitle(title, applicationId);
}

bool isUnsavedDocumentName(std::u16string_view name) {
    const auto whole = vestrel::toLowerCopy(name);
    std::u16string_view text = whole;
    const auto skip = [&](std::u16string_view word) {
        if (!text.starts_with(word)) {
            return false;
        }
        text.remove_prefix(word.size());
        return true;
    };
    if (!skip(u"untitled") && !skip(u"unsaved") && !skip(u"new")) {
        return false;
    }
    if (skip(u" document") && text.empty()) {
        return true;
    }
    (void)(skip(u" ") || skip(u"-"));
    if (text.empty()) {
        return whole != u"new" && whole != u"unsaved";
    }
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

bool fileInfo(std::u16string_view path, FileMatch& match) {
    const auto status = platform::shell::readFileStatus(vestrel::pathBytes(path));
    if (!status || status->directory) {
        return false;
    }
    match.lastAccess = status->lastAccess;
    match.created = status->created;
    match.lastWrite = status->lastWrite;
    match.attributes = status->attributes;
    match.processId = 0;
    match.path = path;
    return true;
}

void copyFileMatch(const FileMatch& from, FileMatch& to) {
    to = from;
}

std::uint64_t timeDistance(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : b - a;
}

void debugLine(const std::string& line) {
    if (const char* debug = std::getenv("ORVANE_DEBUG"); debug != nullptr && debug[0] != 0) {
        std::fprintf(stderr, "orvhelper: %s\n", line.c_str());
    }
}

bool sameFileName(std::u16string_view path, std::u16string_view name) {
    return vestrel::toLowerCopy(fileNameOf(path)) == vestrel::toLowerCopy(name);
}

} // namespace orvane::watcher
