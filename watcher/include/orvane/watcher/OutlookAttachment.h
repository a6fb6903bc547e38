#pragma once

// Mail attachments announced as opened files. The crawler and the mail-client
// add-in write one value per attachment into a volatile key of the user's
// registry; the watcher consumes the announcement that matches a new
// document window's file name, so it knows that document came from a mail
// message. The copy of a whole item (a message, a person's card) handed to
// a desktop program is announced the same way, with a third text: the
// item's noun URL. A writer that knows where it put the copy adds its full
// path as a fourth text, so that an announcement is never taken for another
// copy of the same name.

#include "orvane/watchrecords/HookMessages.h"

#include <cstddef>
#include <cstdint>
#include <orvane/platform/registry/RegistryKey.h>
#include <span>
#include <string>
#include <string_view>

namespace orvane::watcher {

// Values larger than these are never matched.
inline constexpr std::size_t kMaxAnnouncedNameLength = 259;
inline constexpr std::size_t kMaxAnnouncementSize = 2048;

class OutlookAttachment {
public:
    // Finds and consumes the announcement for the document's file name;
    // every text stays empty when none matches. With the document's path,
    // an announcement that names another copy's path is left for that copy.
    explicit OutlookAttachment(std::u16string_view documentFileName);
    OutlookAttachment(std::u16string_view documentFileName,
                      const platform::registry::RegistryKey& currentUser,
                      std::u16string_view documentPath = {});
    virtual ~OutlookAttachment() = default;
    // The item the copy at the path was made for, from the record its writer
    // left beside it (its announcement's bytes), which outlives the
    // announcement: nothing found when there is none, or it names another
    // copy.
    static OutlookAttachment ofCopy(std::u16string_view copyPath);

    bool found() const { return !valueName_.empty(); }
    // The file name as announced.
    const std::u16string& valueName() const { return valueName_; }
    const std::u16string& entryId() const { return entryId_; }
    const std::u16string& displayName() const { return displayName_; }
    // The noun URL of the message or person whose copy the file is; empty
    // for an attachment.
    const std::u16string& itemUrl() const { return itemUrl_; }
    // Where the writer put the copy; empty when it did not say.
    const std::u16string& copyPath() const { return copyPath_; }
    // The wanted name, lower-cased.
    const std::u16string& wantedName() const { return wanted_; }
    // The attachment's noun URL, from the message and the display name as
    // the crawler names attachments; empty when nothing matched.
    std::u16string attachmentUrl() const;

    // Whether a value of that lower-cased name announces the wanted name:
    // the same name, or the wanted name is the value's with a run of digits
    // inserted at a '.' of the value or at its end (report.doc announces
    // report1.doc and report.doc12).
    bool matchesName(std::u16string_view valueName) const;

    // Takes the announcement's texts (its value's data) under the value's
    // name, unless they name another copy than the document's path.
    bool take(std::u16string_view valueName, std::span<const std::uint8_t> data);

private:
    OutlookAttachment() = default;
    void consume(const platform::registry::RegistryKey& currentUser);

    std::u16string valueName_;
    std::u16string entryId_;
    std::u16string displayName_;
    std::u16string itemUrl_;
    std::u16string copyPath_;
    std::u16string wanted_;
    std::u16string documentPath_;
};

} // namespace orvane::watcher
