#pragma once

// Showing items in the mail client when the user opens them from the
// legends: a message, a new contact form, an attachment saved and opened
// with its desktop program and announced to the desktop watcher. Nothing
// here returns an error: a false result means nothing was shown.

#include <filesystem>
#include <string>

namespace orvane {

class MAPIManager;

class OutlookAutomation {
public:
    // The message with this hex entry identifier; retried with its store's
    // identifier when the client cannot find it alone.
    bool displayMessage(const std::u16string& entryIdHex);
    // Shows the person as the mail client can; true when it did.
    bool displayContact(const std::u16string& address, const std::u16string& name);
    // Saves the message's attachment of this name in a new private folder,
    // opens it and announces it; true when it was opened.
    bool openAttachment(MAPIManager* manager, const std::u16string& attachmentName,
                        const std::u16string& messageIdHex);
};

// Starts the mail client when it does not run; true when it runs after.
bool launchOutlookApp(bool activate);
// Lends the foreground to the next window shown: the focus switcher from
// the program's own folder, ended again within five seconds.
void runForeturn();

// The name an attachment is saved under: the part after the last of
// " * / : < > ? \ |", "unknown" for nothing, a leading full stop prefixed
// with "unknown"; NUL, "." and ".." are never a name and the result is at
// most NAME_MAX bytes. True when characters were cut.
bool cleanFileName(const std::u16string& name, std::u16string& cleaned);
// A new folder only this user can enter, in the temporary folder.
bool makeAttachmentFolder(std::filesystem::path& folder);
// The announcement the desktop watcher reads: the message's hex entry
// identifier and the attachment name, each closed by a zero, UTF-16LE, then
// an empty text and the copy's full path, which tells this copy from
// another of the same name.
void announceAttachment(const std::u16string& cleanedName, const std::u16string& attachmentName,
                        const std::u16string& messageIdHex, const std::filesystem::path& copy);
// The announcements of the copy of a whole item handed to a desktop
// program, a message's (with the copy's full path after the URL) or a
// person's card (by the person's address): two empty texts, then the item's
// noun URL, so that the watcher makes the item active while the program
// shows its copy.
void announceMessageCopy(const std::u16string& messageIdHex, const std::filesystem::path& copy);
void announceContactCard(const std::u16string& address);
// A card that was not shown is no longer announced.
void withdrawContactCard();
// Hex entry identifiers from outside: even length and hex digits only.
bool isHexEntryId(std::u16string_view text);

} // namespace orvane
