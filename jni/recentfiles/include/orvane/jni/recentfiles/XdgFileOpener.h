#pragma once

#include "orvane/jni/recentfiles/FileOpener.h"

#include <cstdint>
#include <orvane/platform/shell/OpenFailure.h>
#include <string>

namespace orvane::jni {

// Opens files with xdg-open (found on PATH), started directly with the path
// as its one argument (never through a shell; a relative path starting with
// '-' goes as "./-..."). The desktop offers no common dialog to
// choose a program, so openWith answers kOpenNoAssociation.
class XdgFileOpener : public FileOpener {
public:
    std::uint32_t open(const std::string& path) override;
    std::uint32_t openWith(const std::string& path) override;
    vestrel::BaseError* whyNotOpened() override;

private:
    platform::shell::OpenFailure last_;
};

} // namespace orvane::jni
