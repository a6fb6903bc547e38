#include "orvane/platform/mapi/maildir/MessageEntryId.h"

#include <cctype>

namespace orvane::platform::mapi::maildir {

namespace {

constexpr std::uint8_t kMagic[] = {'O', 'R', 'V', '1'};

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ULL;
    }
    return hash;
}

} // namespace

std::uint64_t storeNumber(const std::filesystem::path& root) {
    std::error_code ignored;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(root, ignored);
    return fnv1a((canonical.empty() ? root : canonical).string());
}

EntryIdBytes storeEntryId(std::uint64_t store, char kind, std::string_view payload) {
    EntryIdBytes id(std::begin(kMagic), std::end(kMagic));
    id.push_back(static_cast<std::uint8_t>(kind));
    for (int shift = 56; shift >= 0; shift -= 8) {
        id.push_back(static_cast<std::uint8_t>(store >> shift));
    }
    id.insert(id.end(), payload.begin(), payload.end());
    return id;
}

EntryIdBytes messageEntryId(const std::filesystem::path& root, std::string_view dir,
                            std::string_view unique) {
    std::string payload(dir);
    payload.append("/").append(unique);
    return storeEntryId(storeNumber(root), kMessageEntryKind, payload);
}

std::string_view uniqueNameOf(std::string_view fileName) {
    const std::size_t colon = fileName.rfind(':');
    if (colon != std::string_view::npos &&
        (fileName.substr(colon, 3) == ":2," || fileName.substr(colon, 3) == ":1,")) {
        return fileName.substr(0, colon);
    }
    return fileName;
}

void splitSubject(const std::string& subject, std::string& prefix, std::string& rest) {
    std::size_t letters = 0;
    while (letters < subject.size() && letters < 4 &&
           std::isalpha(static_cast<unsigned char>(subject[letters]))) {
        ++letters;
    }
    if (letters >= 1 && letters <= 3 && subject.size() > letters + 1 && subject[letters] == ':' &&
        subject[letters + 1] == ' ') {
        prefix = subject.substr(0, letters + 2);
        rest = subject.substr(letters + 2);
        return;
    }
    prefix.clear();
    rest = subject;
}

} // namespace orvane::platform::mapi::maildir
