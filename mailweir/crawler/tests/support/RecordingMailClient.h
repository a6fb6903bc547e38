#pragma once

// A mail client that records what it was asked to show; its answers are
// set by the test.

#include "orvane/mailweir/MailClientControl.h"

#include <mutex>
#include <string>
#include <vector>

namespace orvane::testing {

class RecordingMailClient : public MailClient {
public:
    bool isRunning() override {
        std::lock_guard lock(mutex_);
        return running;
    }
    bool launch(bool) override {
        std::lock_guard lock(mutex_);
        ++launches;
        return running;
    }
    bool displayMessage(const std::u16string& entryIdHex,
                        const std::u16string& storeIdHex) override {
        std::lock_guard lock(mutex_);
        displayed.push_back({entryIdHex, storeIdHex});
        return storeIdHex.empty() ? findsWithoutStore : findsWithStore;
    }
    bool displayContact(const std::u16string& address, const std::u16string& name) override {
        std::lock_guard lock(mutex_);
        contacts.push_back({address, name});
        return showsContacts;
    }
    void showFolder(const std::u16string& storeName, const std::u16string& folderPath) override {
        std::lock_guard lock(mutex_);
        folders.push_back({storeName, folderPath});
    }
    bool openFile(const std::string& path) override {
        std::lock_guard lock(mutex_);
        opened.push_back(path);
        return opens;
    }

    bool running = true;
    bool findsWithoutStore = true;
    bool findsWithStore = true;
    bool opens = true;
    bool showsContacts = true;
    int launches = 0;
    std::vector<std::pair<std::u16string, std::u16string>> displayed;
    std::vector<std::pair<std::u16string, std::u16string>> contacts;
    std::vector<std::pair<std::u16string, std::u16string>> folders;
    std::vector<std::string> opened;

private:
    std::mutex mutex_;
};

} // namespace orvane::testing
