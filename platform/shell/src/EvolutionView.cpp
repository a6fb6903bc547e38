#include "orvane/platform/shell/EvolutionView.h"

#include <algorithm>
#include <fstream>
#include <glib.h>
#include <memory>
#include <orvane/platform/process/ProgramLocation.h>
#include <orvane/platform/process/UserProgram.h>
#include <orvane/platform/runtime/UserFolders.h>

namespace orvane::platform::shell {
namespace {

namespace fs = std::filesystem;

std::string keyText(GKeyFile* keys, const char* group, const char* key) {
    gchar* value = g_key_file_get_string(keys, group, key, nullptr);
    std::string text = value != nullptr ? value : "";
    g_free(value);
    return text;
}

std::optional<std::string> readSmallFile(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error)) ||
        fs::file_size(file, error) > kMaxEvolutionSourceSize || error) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text(kMaxEvolutionSourceSize, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

} // namespace

std::optional<fs::path> maildirAccountPath(std::string_view sourceText) {
    using KeyFile = std::unique_ptr<GKeyFile, decltype(&g_key_file_free)>;
    const KeyFile keys(g_key_file_new(), &g_key_file_free);
    if (!g_key_file_load_from_data(keys.get(), sourceText.data(), sourceText.size(),
                                   G_KEY_FILE_NONE, nullptr) ||
        keyText(keys.get(), "Mail Account", "BackendName") != "maildir" ||
        keyText(keys.get(), "Data Source", "Enabled") == "false") {
        return std::nullopt;
    }
    fs::path path = keyText(keys.get(), "Maildir Backend", "Path");
    if (!path.is_absolute()) {
        return std::nullopt;
    }
    return path;
}

std::vector<fs::path> evolutionMaildirAccounts() {
    std::vector<fs::path> accounts;
    const fs::path base = userConfigBase();
    if (base.empty()) {
        return accounts;
    }
    std::error_code error;
    std::size_t seen = 0;
    for (fs::directory_iterator it(base / "evolution" / "sources", error), end;
         !error && it != end && seen < kMaxEvolutionSources; it.increment(error), ++seen) {
        if (it->path().extension() != ".source") {
            continue;
        }
        if (const auto text = readSmallFile(it->path())) {
            if (auto path = maildirAccountPath(*text)) {
                accounts.push_back(std::move(*path));
            }
        }
    }
    return accounts;
}

bool maildirHoldsMessage(const fs::path& root, const fs::path& message) {
    std::error_code error;
    const fs::path store = fs::canonical(root, error);
    if (error) {
        return false;
    }
    const fs::path file = fs::canonical(message, error);
    if (error) {
        return false;
    }
    const fs::path inbox = file.parent_path();
    if (inbox.filename() != "cur" && inbox.filename() != "new") {
        return false;
    }
    const fs::path folder = inbox.parent_path();
    if (folder == store) {
        return true;
    }
    const std::string name = folder.filename().string();
    return folder.parent_path() == store && name.size() > 1 && name.front() == '.' && name != "..";
}

std::optional<std::string> evolutionMessageArgument(std::string_view messageId) {
    if (messageId.empty()) {
        return std::nullopt;
    }
    constexpr std::string_view kKept = "-._~@";
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string argument = "mid:";
    for (const char c : messageId) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7f || c == '"') {
            return std::nullopt;
        }
        if (g_ascii_isalnum(c) || kKept.find(c) != std::string_view::npos) {
            argument += c;
        } else {
            argument += '%';
            argument += kDigits[byte >> 4];
            argument += kDigits[byte & 0xf];
        }
    }
    return argument;
}

bool showInEvolution(const fs::path& message, std::string_view messageId) {
    const auto argument = evolutionMessageArgument(messageId);
    if (!argument) {
        return false;
    }
    const auto program = process::findProgram(kEvolutionProgram);
    if (!program) {
        return false;
    }
    const auto accounts = evolutionMaildirAccounts();
    if (std::none_of(accounts.begin(), accounts.end(),
                     [&](const fs::path& root) { return maildirHoldsMessage(root, message); })) {
        return false;
    }
    return !process::startUserProgram(*program, {*argument});
}

} // namespace orvane::platform::shell
