#include "orvane/app/FileNoun.h"

#include "orvane/app/PathFunctions.h"

#include <cstdint>
#include <orvane/platform/shell/FileStatus.h>
#include <vestrel/NounUrl.h>
#include <vestrel/TextEncoding.h>

namespace orvane::app {
vestrel::Ref<FileInstance> fileNounAt(std::u16string_view path) {
    auto file = vestrel::Ref<FileInstance>::adopt(new FileInstance());
    file->setName(vestrel::pathDisplayText(getPathFileName(path)));
    file->setURL(vestrel::makeFileUrl(path));
    file->setPath(vestrel::pathDisplayText(path));
    if (const auto status = platform::shell::readFileStatus(vestrel::pathBytes(path))) {
        if (status->created != 0) {
            file->setCreationDate(platform::shell::fileTimeToDateTime(status->created));
        }
        file->setLastModified(platform::shell::fileTimeToDateTime(status->lastWrite));
        file->setSize(static_cast<std::int64_t>(status->size));
    }
    return file;
}

} // namespace orvane::app
