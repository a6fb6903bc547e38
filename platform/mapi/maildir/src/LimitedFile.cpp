#include "LimitedFile.h"

#include <fstream>
#include <sstream>

namespace orvane::platform::mapi::maildir {

bool readLimitedFile(const std::filesystem::path& path, std::uintmax_t limit, std::string& out) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (error || size > limit) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return static_cast<bool>(in) || in.eof();
}

} // namespace orvane::platform::mapi::maildir
