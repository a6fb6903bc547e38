#pragma once

// One small mail system, described once and built by each provider's
// fixture: the contract tests check that both providers serve it alike.

#include "orvane/platform/mapi/Mapi.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvane::platform::mapi::testing {

struct Address {
    std::string name;
    std::string address;
};

struct SampleMessage {
    std::string folder; // path below the top of the store
    std::string subject;
    Address from;
    std::vector<Address> to;
    std::vector<Address> cc;
    std::int64_t date; // Unix seconds
    bool read;
    std::string body;
    std::string attachmentName; // with attachmentData, an attachment by value
    std::string attachmentData;
    std::string embeddedSubject; // an embedded message without a name
};

// Profiles "Work" (default, one store "Work Mail") and "Home" (no store).
// Folders below the top of the store: Inbox, Projects (with Orvane), Sent,
// Trash. The address book has "Alice Example" <alice@example.com>.
std::vector<SampleMessage> sampleMessages();
std::string longBody();
std::string attachmentBytes();

// A provider serving the sample, and the ways to change its mail that
// raise store notifications.
class MailFixture {
public:
    virtual ~MailFixture() = default;
    virtual std::shared_ptr<Provider> provider() = 0;
    virtual std::string name() const = 0;
    virtual void deliver(const std::string& folder, const SampleMessage& message) = 0;
    virtual void remove(const std::string& folder, const std::string& subject) = 0;
    virtual void move(const std::string& subject, const std::string& from,
                      const std::string& to) = 0;
};

std::unique_ptr<MailFixture> makeMemoryFixture();
std::unique_ptr<MailFixture> makeMaildirFixture(const std::filesystem::path& folder);

// The RFC 5322 text of a sample message.
std::string messageText(const SampleMessage& message);
// Writes a message file into a Maildir++ folder the way a delivery agent
// does (tmp/, then new/ or cur/), with the message's date as its time.
std::filesystem::path deliverFile(const std::filesystem::path& folder, const std::string& unique,
                                  const std::string& text, bool read, std::int64_t date);
std::filesystem::path makeMaildirFolder(const std::filesystem::path& root, const std::string& dir);

} // namespace orvane::platform::mapi::testing
