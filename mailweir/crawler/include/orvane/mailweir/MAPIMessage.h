#pragma once

// Turns one message of a crawled folder into nouns: the Message, the
// sender's and every recipient's Person, and a FileInstance per attachment,
// handed to the data server in one addMailMessage call. One builder serves
// a batch of contents rows, row after row; between rows it holds nothing.
// People are shared between messages through the person cache.

#include "orvane/mailweir/AddressBookService.h"

#include <cstdint>
#include <orvane/model/BaseNoun.h>
#include <orvane/model/FileInstance.h>
#include <orvane/model/Message.h>
#include <orvane/model/Person.h>
#include <orvane/platform/mapi/CrawlColumns.h>
#include <orvane/platform/mapi/IAddrBook.h>
#include <orvane/platform/mapi/IMAPIFolder.h>
#include <orvane/platform/mapi/IMAPIProp.h>
#include <orvane/platform/mapi/IMessage.h>
#include <string>
#include <vector>
#include <vestrel/BaseError.h>
#include <vestrel/DateTime.h>

namespace orvane {

// The contents-table columns the folder reader asks for, and their positions.
using enum platform::mapi::ContentsColumn;
using platform::mapi::contentsColumns;
using platform::mapi::kContentsColumns;

// Messages built since the crawl started; the crawl resets it.
extern std::int32_t emailCount;

class MAPIMessage {
public:
    // Longest "Digest", in characters; the message list fetches the whole
    // text of a message from the size after it on.
    static constexpr std::size_t kDigestLength = 253;
    static constexpr std::size_t kWholeTextSize = kDigestLength + 1;
    // The most body bytes read through a stream: the digest's characters in
    // any script, at most four bytes each in UTF-8.
    static constexpr platform::mapi::ULONG kBodyReadLimit = 4 * kDigestLength;
    static constexpr std::size_t kTopicLength = 255;
    // The most recipients and attachments kept of one message: a hostile message may name
    // a hundred thousand, and each becomes a noun the server holds at once. The rest are
    // left out, and the log says how many.
    static constexpr platform::mapi::ULONG kMaxRecipients = 1000;
    static constexpr platform::mapi::ULONG kMaxAttachments = 200;
    // The longest subject or sender's name kept, in UTF-16 units: a header
    // of megabytes would otherwise travel whole to the server, and be
    // handed out again with every legend that shows it.
    static constexpr std::size_t kMaxHeaderValue = 64 * 1024;

    explicit MAPIMessage(std::int32_t accountKind) : accountKind_(accountKind) {}
    ~MAPIMessage() { clear(); }
    MAPIMessage(const MAPIMessage&) = delete;
    MAPIMessage& operator=(const MAPIMessage&) = delete;

    vestrel::BaseError* openFromRow(const platform::mapi::SRow* row,
                                    platform::mapi::IMAPIFolder* folder,
                                    const std::u16string& folderHex);
    // Opens the row's message as openFromRow does, but leaves the names its
    // people go by to completeOpened(): a batch's messages are opened side
    // by side, and a person that several of them name ends with the name
    // their order gives, as when they are opened one after another.
    vestrel::BaseError* openAhead(const platform::mapi::SRow* row,
                                  platform::mapi::IMAPIFolder* folder,
                                  const std::u16string& folderHex);
    // For a message opened ahead, on the thread that hands the messages
    // over, in their order.
    vestrel::BaseError* completeOpened();
    vestrel::BaseError* load(const platform::mapi::SRow* row, platform::mapi::IMessage* message,
                             const std::u16string& folderHex);
    vestrel::BaseError* commit();
    vestrel::BaseError* addToVovavArozi();
    void clear();

    Message* message() const { return message_; }
    Person* sender() const { return sender_; }
    const NounVector& recipients() const { return recipients_; }
    const NounVector& attachments() const { return attachments_; }

    std::int32_t emailAddressSenders = 0;
    std::int32_t mapiIdSenders = 0;
    std::int32_t emailAddressRecipients = 0;
    std::int32_t mapiIdRecipients = 0;

    // "RE: Plans" gives "Plans": the text after the first colon, without
    // leading white space; unchanged when nothing is left.
    static vestrel::BaseError* topicFromSubject(const std::u16string& subject,
                                                std::u16string& topic);

private:
    vestrel::BaseError* buildMessageNoun(platform::mapi::IMessage* object,
                                         const std::u16string& folderHex);
    vestrel::BaseError* initSender();
    vestrel::BaseError* initRecipients(platform::mapi::IMessage* message);
    vestrel::BaseError* addRecipient(const platform::mapi::SRow& row, bool smtpColumn);
    vestrel::BaseError* initAttachments(platform::mapi::IMessage* message);
    vestrel::BaseError* buildAttachment(platform::mapi::IMessage* message,
                                        const platform::mapi::SRow& row);

    vestrel::BaseError* buildPerson(platform::mapi::ULONG cbEntryId,
                                    const platform::mapi::BYTE* entryId, Person*& person);
    vestrel::BaseError* resolveName(const std::u16string& name, platform::mapi::IAddrBook* book,
                                    platform::mapi::ADRLIST*& list);
    vestrel::BaseError* resolveEntryId(const std::u16string& name, platform::mapi::IAddrBook* book,
                                       EntryIdBuffer& entryId);
    // A person of the address book found by display name.
    vestrel::BaseError* buildResolvedPerson(const std::u16string& name, Person*& person);
    vestrel::BaseError* personByAddress(const std::u16string& name, const std::u16string& address,
                                        Person*& person);
    vestrel::BaseError* buildSmtpPerson(const std::u16string& name, const std::u16string& address,
                                        Person*& person);
    vestrel::BaseError* buildPersonWithoutAddress(const std::u16string& name,
                                                  const std::u16string& kind, Person*& person);
    // Gives the person the name this message knows them by, unless the
    // person has a better one; now, or when opened ahead, on completeOpened().
    vestrel::BaseError* namePerson(Person* person, const std::u16string& name, bool sender);
    vestrel::BaseError* openMessage(const platform::mapi::SRow* row,
                                    platform::mapi::IMAPIFolder* folder,
                                    const std::u16string& folderHex);
    // A person by address, from the cache or built and cached.
    Person* smtpPersonCached(const std::u16string& name, const std::u16string& address,
                             const char16_t* failureLine);

    std::int32_t accountKind_;
    const platform::mapi::SRow* row_ = nullptr;
    Message* message_ = nullptr;
    Person* sender_ = nullptr;
    NounVector recipients_;
    NounVector attachments_;
    std::u16string messageIdHex_;
    // The names left for completeOpened(); a recipient's name that cannot be
    // given costs the message nothing, the sender's does.
    struct Naming {
        Person* person;
        std::u16string name;
        bool sender;
    };
    bool namesLater_ = false;
    std::vector<Naming> names_;
};

// At most limit bytes of the body through a stream; cut, when given, tells
// whether the body went on beyond them.
vestrel::BaseError* readMessageBody(platform::mapi::IMAPIProp* message, platform::mapi::ULONG limit,
                                    std::u16string& text, bool* cut = nullptr);
// The years a local date may fall in: a FILETIME counts from 1601, and the
// system's dates have four digits.
inline constexpr int kFirstLocalYear = 1601;
inline constexpr int kLastLocalYear = 9999;
// errNoTimeInfo for a time without a local date in those years.
vestrel::BaseError* fileTimeToLocalDate(const platform::mapi::FILETIME& time,
                                        vestrel::DateTime& date);
// The inverse, to the second.
platform::mapi::FILETIME localDateToFileTime(const vestrel::DateTime& date);
// The local date a second earlier; the zero date when there is none.
vestrel::DateTime secondBefore(const vestrel::DateTime& date);
// The latest time a folder's stored time may take from messages read now: a
// message dated in the future (a wrong clock, a tool that copies the Date
// header into the file's time) must not hide what arrives until then, and a
// message that comes in this very second is still newer.
vestrel::DateTime latestFolderTime();
// True when the text has an "@" outside double quotes.
bool looksLikeAddress(std::u16string_view text);

} // namespace orvane
