#include "ErrorTextFile.h"

#include "MarkerScanner.h"
#include "vestrel/NumberText.h"
#include "vestrel/TextEncoding.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vestrel {

namespace {

enum class Keyword {
    kLanguage,
    kPackage,
    kPriority,
    kId,
    kNoParamKey,
    kWithParamKey,
    kSolution,
    kParamsExpected,
    kCritical,
};

struct KeywordName {
    std::u16string_view text;
    Keyword keyword;
};

// Tested as plain prefixes in this order.
constexpr std::array<KeywordName, 9> kKeywords{{
    {u"Language", Keyword::kLanguage},
    {u"Package", Keyword::kPackage},
    {u"Priority", Keyword::kPriority},
    {u"Id", Keyword::kId},
    {u"NoParamKey", Keyword::kNoParamKey},
    {u"WithParamKey", Keyword::kWithParamKey},
    {u"Solution", Keyword::kSolution},
    {u"ParamsExpected", Keyword::kParamsExpected},
    {u"Critical", Keyword::kCritical},
}};

struct KeywordLine {
    Keyword keyword;
    std::u16string value;
};

bool isIgnored(std::u16string_view line) {
    if (!line.empty() && line.front() == u'#') {
        return true;
    }
    return line.find_first_not_of(u"\t\n\r ") == line.npos;
}

// The value is what follows the keyword and one further character.
std::optional<KeywordLine> splitKeywordLine(std::u16string_view line) {
    for (const auto& [text, keyword] : kKeywords) {
        if (!line.starts_with(text)) {
            continue;
        }
        const auto valueStart = text.size() + 1;
        return KeywordLine{keyword,
                           std::u16string(line.size() > valueStart ? line.substr(valueStart)
                                                                   : std::u16string_view())};
    }
    return std::nullopt;
}

// Read as the C library's atoi reads: leading white space, a sign, digits.
int parsePriority(std::u16string_view value) {
    const auto start = value.find_first_not_of(u" \t\n\v\f\r");
    if (start == value.npos) {
        return 0;
    }
    return static_cast<int>(parseInt64(toNarrow(value.substr(start), kEncodingAscii)));
}

bool isTrueWord(std::u16string_view value) {
    return value == u"true" || value == u"TRUE" || value == u"True" || value == u"T" ||
           value == u"t";
}

// Every piece before a "," counts, even when empty; the piece after the
// last "," only when it is not.
void appendExpectedNames(std::u16string_view value, std::vector<std::u16string>& names) {
    std::size_t start = 0;
    for (auto comma = value.find(u','); comma != value.npos; comma = value.find(u',', start)) {
        names.emplace_back(value.substr(start, comma - start));
        start = comma + 1;
    }
    if (start < value.size()) {
        names.emplace_back(value.substr(start));
    }
}

void deriveExpectedNames(ErrorDefinition& entry) {
    if (entry.withParametersText.empty() || !entry.expectedParameters.empty()) {
        return;
    }
    struct Collector {
        std::vector<std::u16string>& names;
        void plain(std::u16string_view) {}
        void caret() {}
        void marker(std::u16string_view name) { names.emplace_back(name); }
    } collector{entry.expectedParameters};
    scanMarkers(entry.withParametersText, collector);
}

class Parser {
public:
    explicit Parser(ErrorTextFile& out) : out_(out) {}

    bool line(std::u16string_view text) {
        if (current_) {
            entryBytes_ += text.size() + 1;
            if (entryBytes_ > ErrorTextFile::kMaxEntryBytes) {
                return false;
            }
        }
        if (isIgnored(text)) {
            return true;
        }
        auto keywordLine = splitKeywordLine(text);
        if (!keywordLine) {
            return false;
        }
        return current_ ? entryLine(*keywordLine) : headerLine(*keywordLine);
    }

    void finish() {
        if (!current_) {
            return;
        }
        deriveExpectedNames(*current_);
        out_.entries.push_back(std::move(*current_));
        current_.reset();
    }

private:
    bool headerLine(KeywordLine& line) {
        switch (line.keyword) {
        case Keyword::kLanguage:
            out_.language = languageIndexOf(line.value);
            return true;
        case Keyword::kPackage:
            out_.package = std::move(line.value);
            return true;
        case Keyword::kPriority:
            out_.priority = parsePriority(line.value);
            return true;
        case Keyword::kId:
            return startEntry(std::move(line.value));
        default:
            return false;
        }
    }

    bool entryLine(KeywordLine& line) {
        switch (line.keyword) {
        case Keyword::kId:
            finish();
            return startEntry(std::move(line.value));
        case Keyword::kNoParamKey:
            current_->noParametersText = std::move(line.value);
            return true;
        case Keyword::kWithParamKey:
            current_->withParametersText = std::move(line.value);
            return true;
        case Keyword::kSolution:
            current_->solutionText = std::move(line.value);
            return true;
        case Keyword::kParamsExpected:
            appendExpectedNames(line.value, current_->expectedParameters);
            return true;
        case Keyword::kCritical:
            current_->critical = current_->critical || isTrueWord(line.value);
            return true;
        default:
            return false;
        }
    }

    bool startEntry(std::u16string id) {
        if (out_.entries.size() >= ErrorTextFile::kMaxEntries) {
            return false;
        }
        current_.emplace();
        current_->language = out_.language;
        current_->package = out_.package;
        current_->id = std::move(id);
        entryBytes_ = 0;
        return true;
    }

    ErrorTextFile& out_;
    std::optional<ErrorDefinition> current_;
    std::size_t entryBytes_ = 0;
};

// Calls visit with each line of text, without its terminator: a line ends
// at a line feed or a carriage return and is kept even when empty; a last
// line without terminator is kept when it is not empty. Stops at the first
// line that visit refuses.
template <class Visit> bool forEachLine(std::string_view text, Visit&& visit) {
    while (!text.empty()) {
        const auto end = text.find_first_of("\r\n");
        if (!visit(text.substr(0, end))) {
            return false;
        }
        if (end == text.npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return true;
}

FileIdentity identityOf(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

enum class ReadResult { kRead, kCannotOpen, kTooLarge };

// Reads a whole regular file. It is opened without waiting, so that a FIFO
// or a device in its place is refused instead of blocking the reader; a
// folder or a read failure also counts as a file that cannot be opened.
ReadResult readBytes(const std::string& path, std::string& bytes, FileIdentity& identity) {
    if (path.find('\0') != path.npos) {
        return ReadResult::kCannotOpen; // would name another file
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return ReadResult::kCannotOpen;
    }
    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        return ReadResult::kCannotOpen;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return ReadResult::kCannotOpen;
    }
    if (static_cast<std::size_t>(status.st_size) > ErrorTextFile::kMaxFileBytes) {
        return ReadResult::kTooLarge;
    }
    identity = identityOf(status);
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), file.get());
        bytes.append(chunk.data(), count);
        if (bytes.size() > ErrorTextFile::kMaxFileBytes) {
            return ReadResult::kTooLarge;
        }
        if (count < chunk.size()) {
            return std::ferror(file.get()) ? ReadResult::kCannotOpen : ReadResult::kRead;
        }
    }
}

} // namespace

bool ErrorTextFile::parse(std::string_view text, ErrorTextFile& out) {
    ErrorTextFile parsed;
    Parser parser(parsed);
    // The files hold 7-bit text; each byte becomes one character.
    const bool parsedAll = forEachLine(
        text, [&](std::string_view line) { return parser.line(fromNarrow(line, kEncodingAscii)); });
    if (!parsedAll) {
        return false;
    }
    parser.finish();
    out = std::move(parsed);
    return true;
}

ErrorTextFile::Status ErrorTextFile::read(const std::u16string& path, ErrorTextFile& out) {
    std::string bytes;
    FileIdentity read;
    switch (readBytes(toNarrow(path, kEncodingUtf8), bytes, read)) {
    case ReadResult::kCannotOpen:
        return Status::kCannotOpen;
    case ReadResult::kTooLarge:
        return Status::kBadSyntax;
    case ReadResult::kRead:
        break;
    }
    if (!parse(bytes, out)) {
        return Status::kBadSyntax;
    }
    out.identity = read;
    // Two seconds cover the coarsest file times in use.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    out.settled = now.tv_sec - read.modified.tv_sec > 2;
    return Status::kRead;
}

bool ErrorTextFile::identify(const std::u16string& path, FileIdentity& identity) {
    const auto narrow = toNarrow(path, kEncodingUtf8);
    struct stat status {};
    if (narrow.find('\0') != narrow.npos || ::stat(narrow.c_str(), &status) != 0) {
        return false;
    }
    identity = identityOf(status);
    return true;
}

} // namespace vestrel
