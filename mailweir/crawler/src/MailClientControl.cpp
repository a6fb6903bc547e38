#include "orvane/mailweir/MailClientControl.h"

#include <mutex>

namespace orvane {

namespace {

std::mutex gClientLock;
std::shared_ptr<MailClient> gClient;

} // namespace

void setMailClient(std::shared_ptr<MailClient> client) {
    std::lock_guard lock(gClientLock);
    gClient = std::move(client);
}

std::shared_ptr<MailClient> mailClient() {
    std::lock_guard lock(gClientLock);
    return gClient;
}

void showMailClientFolder(const std::u16string& storeName, const std::u16string& folderPath) {
    if (std::shared_ptr<MailClient> client = mailClient(); client && client->isRunning()) {
        client->showFolder(storeName, folderPath);
    }
}

} // namespace orvane
