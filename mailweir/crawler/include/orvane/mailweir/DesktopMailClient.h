#pragma once

// The mail client of this desktop: mail lives in Maildir stores, so the
// client is always there; a message is shown by the viewer the user chose
// (HKCU "Software\Vestrel\Orvane\Mailweir", value "MessageViewer", an
// absolute program path); when unset, by Evolution when one of its Maildir
// accounts holds the message's file, else by xdg-open, if the desktop has a
// program for message/rfc822; a viewer gets a private copy of the
// message's file named ".eml",
// and files by xdg-open. A person without a card gets a new message
// (xdg-email). Folder views do not exist here and are only logged. A
// desktop without the program needed throws the error that names it.

#include "orvane/mailweir/MailClientControl.h"

namespace orvane {

class DesktopMailClient : public MailClient {
public:
    bool isRunning() override { return true; }
    bool launch(bool) override { return true; }
    bool displayMessage(const std::u16string& entryIdHex,
                        const std::u16string& storeIdHex) override;
    bool displayContact(const std::u16string& address, const std::u16string& name) override;
    void showFolder(const std::u16string& storeName, const std::u16string& folderPath) override;
    bool openFile(const std::string& path) override;
};

} // namespace orvane
