#pragma once

// A message of Evolution's message list as the add-in's item: named by the
// identifier under which the crawler gathered its file, when the folder is
// one of the Maildir stores of the user's mail profiles.

#include <filesystem>
#include <optional>
#include <orvane/addin/Item.h>
#include <orvane/platform/mapi/maildir/ProfileSettings.h>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::addin::evolution {

// What Evolution tells of one message: bytes as it holds them, any of them
// possibly empty, too long or not UTF-8.
struct MessageValues {
    std::string storePath;   // the account's Maildir
    std::string messageFile; // the file that holds the message
    std::string subject;
};

// Where in a Maildir++ tree the crawler finds a message.
struct MessagePlace {
    std::string dir;    // the Maildir++ folder: "" the inbox, ".Work.Q1" another
    std::string unique; // the file's unique name
    bool operator==(const MessagePlace& other) const = default;
};

// The place of the message file in the tree at storePath: its folder as
// named on disk, whatever name Evolution shows for it; nothing for a file
// outside the tree's folders.
std::optional<MessagePlace> messagePlaceOf(const std::filesystem::path& storePath,
                                           const std::filesystem::path& messageFile);

// The store among the profiles' that holds the folder at storePath; nothing
// when it is none of them.
std::optional<std::filesystem::path>
profileStoreOf(const std::filesystem::path& storePath,
               const std::vector<platform::mapi::maildir::ProfileSetting>& profiles);

class EvolutionMessage final : public Item {
public:
    // A message of a gathered store: entryId is the crawler's identifier in
    // hexadecimal digits.
    EvolutionMessage(std::u16string entryId, const std::string& subject);

    // Null when the values name no message of a store of the profiles.
    static std::shared_ptr<EvolutionMessage>
    of(const MessageValues& values,
       const std::vector<platform::mapi::maildir::ProfileSetting>& profiles);

    std::int32_t itemClass() override;
    std::u16string property(std::u16string_view name) override;
    // A message in the list reports no events of its own.
    void advise(ItemEvents* sink) override;

private:
    std::u16string entryId_;
    std::u16string subject_;
    std::u16string topic_;
};

} // namespace orvane::addin::evolution
