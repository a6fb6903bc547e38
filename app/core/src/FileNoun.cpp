#include "orvane/app/FileNoun.h"

#include "orvane/app/PathFunctions.h"

#include <cstdint>
#include <ctime>
#include <orvane/platform/shell/FileStatus.h>
#include <vestrel/NounUrl.h>
#include <vestrel/TextEncoding.h>

namespace orvane::app {
namespace {

constexpr std::int64_t kFileTimeTicksPerSecond = 10'000'000;
constexpr std::int64_t kFileTimeToUnixSeconds = 11644473600;

vestrel::DateTime fileTimeToDateTime(std::uint64_t fileTime) {
    const auto seconds = static_cast<std::time_t>(
        static_cast<std::int64_t>(fileTime / kFileTimeTicksPerSecond) - kFileTimeToUnixSeconds);
    std::tm utc{};
    if (::gmtime_r(&seconds, &utc) == nullptr) {
        return {};
    }
    return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
}

} // namespace

vestrel::Ref<FileInstance> fileNounAt(std::u16string_view path) {
    auto file = vestrel::Ref<FileInstance>::adopt(new FileInstance());
    file->setName(vestrel::pathDisplayText(getPathFileName(path)));
    file->setURL(vestrel::makeFileUrl(path));
    file->setPath(vestrel::pathDisplayText(path));
    if (const auto status = platform::shell::readFileStatus(vestrel::pathBytes(path))) {
        if (status->created != 0) {
            file->setCreationDate(fileTimeToDateTime(status->created));
        }
        file->setLastModified(fileTimeToDateTime(status->lastWrite));
        file->setSize(static_cast<std::int64_t>(status->size));
    }
    return file;
}

} // namespace orvane::app
