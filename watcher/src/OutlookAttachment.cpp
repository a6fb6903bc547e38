#include "orvane/watcher/OutlookAttachment.h"

#include <array>
#include <orvane/platform/shell/DesktopHandover.h>
#include <vestrel/NounUrl.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/WideText.h>

namespace orvane::watcher {

namespace registry = platform::registry;

namespace {

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The zero-terminated UTF-16 text at unit offset in the data; the offset
// moves past its terminator (or to the end when there is none).
std::u16string readText(std::span<const std::uint8_t> data, std::size_t& offset) {
    std::u16string text;
    while (offset + 2 <= data.size()) {
        const auto unit = static_cast<char16_t>(data[offset] | data[offset + 1] << 8);
        offset += 2;
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return text;
}

} // namespace

OutlookAttachment::OutlookAttachment(std::u16string_view documentFileName)
    : OutlookAttachment(documentFileName,
                        registry::RegistryKey::root(registry::RootKey::currentUser)) {}

OutlookAttachment::OutlookAttachment(std::u16string_view documentFileName,
                                     const registry::RegistryKey& currentUser,
                                     std::u16string_view documentPath)
    : wanted_(vestrel::toLowerCopy(documentFileName)), documentPath_(documentPath) {
    try {
        consume(currentUser);
    } catch (...) {
        valueName_.clear();
        entryId_.clear();
        displayName_.clear();
        itemUrl_.clear();
        copyPath_.clear();
    }
}

void OutlookAttachment::consume(const registry::RegistryKey& currentUser) {
    registry::RegistryKey key;
    if (currentUser.open(kAttachmentKeyPath, registry::kKeyAllAccess, key) != 0) {
        return;
    }
    std::array<char16_t, kMaxAnnouncedNameLength + 1> name{};
    std::array<std::uint8_t, kMaxAnnouncementSize> data{};
    for (std::uint32_t index = 0;; ++index) {
        auto nameLength = static_cast<std::uint32_t>(name.size());
        auto size = static_cast<std::uint32_t>(data.size());
        const auto error =
            key.enumValue(index, name.data(), &nameLength, nullptr, data.data(), &size);
        if (error == registry::kErrorMoreData) {
            continue; // too large for the buffers: never matched
        }
        if (error != 0) {
            return; // no more values, or the key went away
        }
        const std::u16string_view valueName(name.data(), nameLength);
        if (!matchesName(vestrel::toLowerCopy(valueName))) {
            continue;
        }
        if (!take(valueName, std::span<const std::uint8_t>(data.data(), size))) {
            continue; // another copy of this name, still to be shown
        }
        key.deleteValue(valueName_);
        return;
    }
}

bool OutlookAttachment::take(std::u16string_view valueName, std::span<const std::uint8_t> data) {
    std::size_t offset = 0;
    auto entryId = readText(data, offset);
    auto displayName = readText(data, offset);
    auto itemUrl = readText(data, offset);
    auto copyPath = readText(data, offset);
    if (!copyPath.empty() && !documentPath_.empty() && copyPath != documentPath_) {
        return false;
    }
    valueName_ = valueName;
    entryId_ = std::move(entryId);
    displayName_ = std::move(displayName);
    itemUrl_ = std::move(itemUrl);
    copyPath_ = std::move(copyPath);
    return true;
}

OutlookAttachment OutlookAttachment::ofCopy(std::u16string_view copyPath) {
    OutlookAttachment attachment;
    const auto bytes = platform::shell::readHandoverRecord(vestrel::pathBytes(copyPath));
    if (!bytes || copyPath.empty()) {
        return attachment;
    }
    attachment.documentPath_ = copyPath;
    const auto slash = copyPath.rfind(u'/');
    const auto name = copyPath.substr(slash == std::u16string_view::npos ? 0 : slash + 1);
    attachment.wanted_ = vestrel::toLowerCopy(name);
    // Only a record that names this very copy: never one copied elsewhere.
    if (!attachment.take(name, *bytes) || attachment.copyPath_ != copyPath) {
        return OutlookAttachment();
    }
    return attachment;
}

bool OutlookAttachment::matchesName(std::u16string_view valueName) const {
    const std::u16string_view wanted = wanted_;
    if (wanted.size() < valueName.size()) {
        return false;
    }
    if (wanted == valueName) {
        return true;
    }
    std::size_t i = 0;
    while (i < valueName.size() && wanted[i] == valueName[i]) {
        ++i;
    }
    if (i < valueName.size() && valueName[i] != u'.') {
        return false;
    }
    std::size_t digitsEnd = i;
    while (digitsEnd < wanted.size() && isDigit(wanted[digitsEnd])) {
        ++digitsEnd;
    }
    return digitsEnd > i && wanted.substr(digitsEnd) == valueName.substr(i);
}

std::u16string OutlookAttachment::attachmentUrl() const {
    if (!found()) {
        return {};
    }
    return vestrel::makeAttachmentUrl(entryId_, displayName_);
}

} // namespace orvane::watcher
