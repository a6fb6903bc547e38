#include "orvane/platform/shell/RecentlyUsed.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <glib.h>
#include <memory>
#include <sys/stat.h>

namespace orvane::platform::shell {

namespace {

template <class T, void (*Free)(T*)> struct GFree {
    void operator()(T* pointer) const { Free(pointer); }
};
void freeText(gchar* text) {
    g_free(text);
}
using BookmarkFile = std::unique_ptr<GBookmarkFile, GFree<GBookmarkFile, g_bookmark_file_free>>;
using Error = std::unique_ptr<GError, GFree<GError, g_error_free>>;
using Text = std::unique_ptr<gchar, GFree<gchar, freeText>>;

// The local path a file URI names; nothing for another scheme or host.
std::optional<std::string> localPath(const char* uri) {
    GError* failed = nullptr;
    gchar* host = nullptr;
    Text path(g_filename_from_uri(uri, &host, &failed));
    Error error(failed);
    Text hostName(host);
    if (!path || (hostName && std::string_view(hostName.get()) != "localhost")) {
        return std::nullopt;
    }
    return std::string(path.get());
}

// The program a command starts: its first word, unquoted, without folder.
std::string programOf(std::string_view command) {
    gint count = 0;
    gchar** words = nullptr;
    std::string program;
    if (g_shell_parse_argv(std::string(command).c_str(), &count, &words, nullptr) && count > 0) {
        program = words[0];
    }
    g_strfreev(words);
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

// The names the programs that used the entry gave the list, each followed
// by the program its command starts.
std::vector<std::string> programsOf(GBookmarkFile* list, const char* uri) {
    std::vector<std::string> programs;
    gsize count = 0;
    gchar** names = g_bookmark_file_get_applications(list, uri, &count, nullptr);
    for (gsize i = 0; i < count; ++i) {
        // A blank name names no program; its command may still name one.
        if (names[i][0] != '\0') {
            programs.emplace_back(names[i]);
        }
        gchar* exec = nullptr;
        if (g_bookmark_file_get_application_info(list, uri, names[i], &exec, nullptr, nullptr,
                                                 nullptr)) {
            Text command(exec);
            if (auto program = programOf(command.get()); !program.empty()) {
                programs.push_back(std::move(program));
            }
        }
    }
    g_strfreev(names);
    return programs;
}

} // namespace

std::optional<std::vector<RecentFile>> parseRecentlyUsed(std::string_view bytes,
                                                         std::string* error) {
    BookmarkFile list(g_bookmark_file_new());
    GError* failed = nullptr;
    if (!g_bookmark_file_load_from_data(list.get(), bytes.data(), bytes.size(), &failed)) {
        Error owned(failed);
        if (error != nullptr) {
            *error = owned ? owned->message : "not a recently-used list";
        }
        return std::nullopt;
    }
    std::vector<RecentFile> files;
    gsize count = 0;
    gchar** uris = g_bookmark_file_get_uris(list.get(), &count);
    for (gsize i = 0; i < count; ++i) {
        auto path = localPath(uris[i]);
        if (!path) {
            continue;
        }
        GError* none = nullptr;
        GDateTime* when = g_bookmark_file_get_modified_date_time(list.get(), uris[i], &none);
        Error ignored(none);
        // The date belongs to the list.
        const std::int64_t modified = when != nullptr ? g_date_time_to_unix(when) : 0;
        files.push_back({std::move(*path), modified, programsOf(list.get(), uris[i])});
    }
    g_strfreev(uris);
    std::stable_sort(files.begin(), files.end(), [](const RecentFile& a, const RecentFile& b) {
        return a.modified > b.modified;
    });
    return files;
}

std::filesystem::path recentlyUsedLocation() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        return std::filesystem::path(data) / "recently-used.xbel";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::filesystem::path(home) / ".local" / "share" / "recently-used.xbel";
    }
    return {};
}

RecentlyUsedFile::RecentlyUsedFile(std::filesystem::path location)
    : location_(std::move(location)) {}

const std::vector<RecentFile>& RecentlyUsedFile::files() const {
    struct stat status {};
    if (location_.empty() || ::stat(location_.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        read_.reset();
        files_.clear();
        return files_;
    }
    const Version version{static_cast<std::uint64_t>(status.st_dev),
                          static_cast<std::uint64_t>(status.st_ino),
                          static_cast<std::uint64_t>(status.st_size),
                          status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
    if (read_ != version) {
        reload(version);
    }
    return files_;
}

void RecentlyUsedFile::reload(const Version& version) const {
    read_ = version;
    files_.clear();
    std::string why;
    if (version.size > kSizeLimit) {
        why = "larger than " + std::to_string(kSizeLimit >> 20) + " MiB";
    } else {
        std::ifstream in(location_, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            why = "cannot be read";
        } else if (auto parsed = parseRecentlyUsed(bytes, &why)) {
            files_ = std::move(*parsed);
            return;
        }
    }
    std::fprintf(stderr, "%s: the recent-file list %s is left out: %s\n",
                 program_invocation_short_name, location_.c_str(), why.c_str());
}

} // namespace orvane::platform::shell
