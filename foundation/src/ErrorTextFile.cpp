#include "ErrorTextFile.h"

#include "MarkerScanner.h"
#include "vestrel/NumberText.h"
#include "vestrel/TextEncoding.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vestrel {

namespace {

// Error-text files are small; anything far larger is not one.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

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
            startEntry(std::move(line.value));
            return true;
        default:
            return false;
        }
    }

    bool entryLine(KeywordLine& line) {
        switch (line.keyword) {
        case Keyword::kId:
            finish();
            startEntry(std::move(line.value));
            return true;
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

    void startEntry(std::u16string id) {
        current_.emplace();
        current_->language = out_.language;
        current_->package = out_.package;
        current_->id = std::move(id);
    }

    ErrorTextFile& out_;
    std::optional<ErrorDefinition> current_;
};

// A line ends at a line feed or a carriage return and is kept even when
// empty; a last line without terminator is kept when it is not empty.
std::vector<std::u16string> splitLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (auto end = text.find_first_of(u"\r\n"); end != text.npos;
         end = text.find_first_of(u"\r\n", start)) {
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

enum class ReadResult { kRead, kCannotOpen, kTooLarge };

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads a whole regular file; a folder or a read failure counts as a file
// that cannot be opened.
ReadResult readBytes(const std::string& path, std::string& bytes) {
    if (path.find('\0') != path.npos) {
        return ReadResult::kCannotOpen; // would name another file
    }
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return ReadResult::kCannotOpen;
    }
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        const ssize_t count = ::read(file.get(), chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return ReadResult::kCannotOpen;
        }
        if (count == 0) {
            return ReadResult::kRead;
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(count));
        if (bytes.size() > kMaxFileBytes) {
            return ReadResult::kTooLarge;
        }
    }
}

} // namespace

bool ErrorTextFile::parse(const std::vector<std::u16string>& lines, ErrorTextFile& out) {
    ErrorTextFile parsed;
    Parser parser(parsed);
    for (const auto& line : lines) {
        if (!parser.line(line)) {
            return false;
        }
    }
    parser.finish();
    out = std::move(parsed);
    return true;
}

ErrorTextFile::Status ErrorTextFile::read(const std::u16string& path, ErrorTextFile& out) {
    std::string bytes;
    switch (readBytes(toNarrow(path, kEncodingUtf8), bytes)) {
    case ReadResult::kCannotOpen:
        return Status::kCannotOpen;
    case ReadResult::kTooLarge:
        return Status::kBadSyntax;
    case ReadResult::kRead:
        break;
    }
    // The files hold 7-bit text; each byte becomes one character.
    const auto lines = splitLines(fromNarrow(bytes, kEncodingAscii));
    return parse(lines, out) ? Status::kRead : Status::kBadSyntax;
}

} // namespace vestrel
