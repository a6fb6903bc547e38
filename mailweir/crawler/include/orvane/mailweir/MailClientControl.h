#pragma once

// The mail client as the crawler asks things of it: is it running, show a
// message, a new contact form or a folder. The program installs the
// implementation for this desktop once; without one the client counts as
// not running and nothing is shown.

#include <memory>
#include <string>

namespace orvane {

class MailClient {
public:
    virtual ~MailClient() = default;

    virtual bool isRunning() = 0;
    // Starts the client when it does not run; true when it runs after.
    virtual bool launch(bool activate) = 0;
    // Shows the message with this hex entry identifier; storeIdHex, when
    // not empty, names the store it is in. True when it was shown.
    virtual bool displayMessage(const std::u16string& entryIdHex,
                                const std::u16string& storeIdHex) = 0;
    // Shows the person (or starts a message to them); true when it did.
    virtual bool displayContact(const std::u16string& address, const std::u16string& name) = 0;
    // Goes to the folder (path may be empty: the store itself).
    virtual void showFolder(const std::u16string& storeName, const std::u16string& folderPath) = 0;
    // Opens a saved file with the program the desktop associates with it.
    virtual bool openFile(const std::string& path) = 0;
};

// Replaces the process's mail client (null: none).
void setMailClient(std::shared_ptr<MailClient> client);
std::shared_ptr<MailClient> mailClient();

void showMailClientFolder(const std::u16string& storeName, const std::u16string& folderPath);

} // namespace orvane
