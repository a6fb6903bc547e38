#include "orvane/mailweir/MAPIMessage.h"

#include "orvane/mailweir/CrawlClock.h"
#include "orvane/mailweir/Logger.h"
#include "orvane/mailweir/MailweirError.h"
#include "support/CrawlerFixture.h"

#include <cstdlib>
#include <ctime>
#include <orvane/platform/mapi/IMAPIFolder.h>
#include <orvane/platform/mapi/IMAPITable.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <vestrel/NounUrl.h>

namespace orvane::testing {
namespace {

using namespace platform::mapi;
using platform::mapi::memory::MemoryAddressBook;

// Made-up identities carry process-wide serials: "#" in the pattern
// stands for the serial's digits.
bool matches(const std::u16string& actual, const std::u16string& pattern) {
    const std::size_t mark = pattern.find(u'#');
    if (mark == std::u16string::npos) {
        return actual == pattern;
    }
    const std::u16string head = pattern.substr(0, mark);
    const std::u16string tail = pattern.substr(mark + 1);
    if (actual.size() <= head.size() + tail.size() || !actual.starts_with(head) ||
        !actual.ends_with(tail)) {
        return false;
    }
    const std::u16string digits =
        actual.substr(head.size(), actual.size() - head.size() - tail.size());
    return digits.find_first_not_of(u"0123456789") == std::u16string::npos;
}

FaultRule rule(std::string call, HRESULT code) {
    FaultRule r;
    r.call = std::move(call);
    r.code = code;
    return r;
}

class MAPIMessageTest : public CrawlerFixture {
protected:
    void SetUp() override {
        CrawlerFixture::SetUp();
        PersonCache::acquire();
        setTickCountSource([] { return 4242u; });
    }
    void TearDown() override {
        setTickCountSource(nullptr);
        CrawlerFixture::TearDown();
    }

    // Crawls the Inbox (newest first) and answers what reached the server.
    std::vector<RecordedMail> crawlInbox() {
        MAPIManager& manager = logOn();
        crawl(*manager.findFolderByPath(u"Mailbox/Inbox"));
        return proxy_->mails();
    }

    // Builds the Inbox's only message with a builder of the account kind.
    vestrel::BaseError* buildOnly(std::int32_t accountKind, std::vector<RecordedMail>& built) {
        MAPIManager& manager = logOn();
        MAPIFolder& inbox = *manager.findFolderByPath(u"Mailbox/Inbox");
        MapiRef<IMAPIFolder> folder;
        ULONG type = 0;
        const Bytes id = inbox_->entryId();
        EXPECT_EQ(manager.stores().openStores()[0]->store()->OpenEntry(
                      static_cast<ULONG>(id.size()), id.data(), nullptr, 0, &type,
                      folder.outAs<IUnknown>()),
                  S_OK);
        MapiRef<IMAPITable> table;
        EXPECT_EQ(folder->GetContentsTable(0, table.out()), S_OK);
        SPropTagArray columns = contentsColumns();
        EXPECT_EQ(table->SetColumns(&columns, 0), S_OK);
        RowSetHolder rows;
        EXPECT_EQ(table->QueryRows(1, 0, rows.out()), S_OK);
        MAPIMessage builder(accountKind);
        vestrel::BaseError* error =
            builder.openFromRow(&rows->aRow[0], folder.get(), inbox.getEntryIdHex());
        if (error == nullptr) {
            error = builder.commit();
        }
        built = proxy_->mails();
        return error;
    }

    static std::u16string hexOf(const Bytes& id) {
        return entryIdToHex(static_cast<ULONG>(id.size()), id.data());
    }
};

// Messages ------------------------------------------------------------------

TEST_F(MAPIMessageTest, TheMessageNounCarriesUrlsDateAndReadFlag) {
    MemoryMessage& message = inbox_->addMessage("Plans", 1000000000);
    message.props().set(PR_BODY_A, std::string("Short body")).set(PR_MESSAGE_FLAGS, LONG{1});
    std::vector<RecordedMail> mails = crawlInbox();
    ASSERT_EQ(mails.size(), 1u);
    const auto* noun = static_cast<const Message*>(mails[0].message.get());
    EXPECT_EQ(noun->getURL(), u"outlook:/" + hexOf(message.entryId()));
    EXPECT_EQ(noun->getContainerURL(), u"outlook:/" + hexOf(inbox_->entryId()));
    vestrel::DateTime delivered;
    ASSERT_EQ(fileTimeToLocalDate(fileTimeFromUnixSeconds(1000000000), delivered), nullptr);
    EXPECT_EQ(noun->getDate(), delivered);
    EXPECT_TRUE(noun->getBeenRead());
    EXPECT_EQ(noun->getDigest(), u"Short body");
    EXPECT_EQ(noun->getSize(), 10);
    EXPECT_EQ(noun->getSender(), u"");
}

// A time has a local date only within the years the system's dates hold,
// and only as the local time zone sees it: the first instant a FILETIME
// counts is still 1600 west of Greenwich, the last of 9999 already 10000
// east of it. A message delivered at such a time keeps no date and is built.
TEST_F(MAPIMessageTest, ATimeWithoutALocalDateInRangeLeavesTheMessageUndated) {
    constexpr std::int64_t kLastSecondOf9999 = 253402300799;
    const FILETIME first{0, 0};
    const FILETIME lateIn9999 = fileTimeFromUnixSeconds(kLastSecondOf9999 - 3600);
    const FILETIME in10000 = fileTimeFromUnixSeconds(kLastSecondOf9999 + 1);
    const FILETIME topBit{0, 0x80000000u};
    struct Case {
        const char* zone;
        FILETIME time;
        int year; // 0: no local date
    };
    const Case cases[] = {
        {"UTC0", first, 1601},      {"<-12>12", first, 0},         {"<+14>-14", first, 1601},
        {"UTC0", lateIn9999, 9999}, {"<-12>12", lateIn9999, 9999}, {"<+14>-14", lateIn9999, 0},
        {"UTC0", in10000, 0},       {"UTC0", topBit, 0},
    };
    const std::string savedZone = std::getenv("TZ") != nullptr ? std::getenv("TZ") : "";
    for (const auto& c : cases) {
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        vestrel::DateTime date;
        vestrel::BaseError* error = fileTimeToLocalDate(c.time, date);
        EXPECT_EQ(error == nullptr, c.year != 0) << c.zone << " " << c.time.dwHighDateTime;
        if (error == nullptr) {
            EXPECT_EQ(date.year, c.year) << c.zone;
        } else {
            EXPECT_EQ(error->getId(), u"errNoTimeInfo");
        }
    }
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    std::vector<std::u16string> warnings;
    setLogSink([&](LogLevel level, std::string_view, std::u16string_view text) {
        if (level == LogLevel::warn) {
            warnings.emplace_back(text);
        }
    });
    MemoryMessage& message = inbox_->addMessage("Far future", 0);
    message.props().set(PR_MESSAGE_DELIVERY_TIME, in10000).set(PR_BODY_A, std::string("Text"));
    const std::vector<RecordedMail> mails = crawlInbox();
    setLogSink({});
    if (savedZone.empty()) {
        ::unsetenv("TZ");
    } else {
        ::setenv("TZ", savedZone.c_str(), 1);
    }
    ::tzset();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_FALSE(mails[0].message->hasProperty("Date"));
    EXPECT_EQ(mails[0].get("Name"), u"Far future");
    EXPECT_EQ(warnings,
              std::vector<std::u16string>{u"The date of the message " + hexOf(message.entryId()) +
                                          u" lies outside the years 1601 to 9999; it "
                                          u"is left empty."});
}

TEST_F(MAPIMessageTest, SubjectTopicAndBodyRules) {
    struct Case {
        const char* name;
        std::optional<std::string> subject;
        std::optional<std::string> topic;
        std::optional<std::string> body;
        std::u16string expectedName;
        std::u16string expectedTopic; // empty: the message's URL
        std::u16string expectedDigest;
        std::int64_t expectedSize;
    };
    const std::string longBody(300, 'b');
    const std::string longTopic(300, 't');
    const Case cases[] = {
        {"re-budget", "RE:   Budget 2002", std::nullopt, "x", u"RE:   Budget 2002", u"Budget2002",
         u"x", 1},
        {"no-subject-topic", "Plans", "<no subject>", "", u"Plans", u"Plans", u"no message text",
         15},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, u"<no subject>", u"",
         u"no message text", 15},
        {"long-topic", "S", longTopic, longBody, u"S", std::u16string(255, u't'),
         std::u16string(253, u'b'), 300},
        {"nested-colons", "A: B: C", std::nullopt, "y", u"A: B: C", u"B:C", u"y", 1},
        {"only-prefix", "RE:", std::nullopt, "z", u"RE:", u"", u"z", 1},
    };
    std::int64_t time = 1000000000;
    for (const Case& c : cases) {
        MemoryMessage& message = inbox_->addMessage(c.name, time--);
        message.props().remove(PR_SUBJECT_A);
        if (c.subject) {
            message.props().set(PR_SUBJECT_A, *c.subject);
        }
        if (c.topic) {
            message.props().set(PR_CONVERSATION_TOPIC_A, *c.topic);
        }
        if (c.body) {
            message.props().set(PR_BODY_A, *c.body);
        }
    }
    std::vector<RecordedMail> mails = crawlInbox();
    ASSERT_EQ(mails.size(), std::size(cases));
    for (std::size_t i = 0; i < mails.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto* noun = static_cast<const Message*>(mails[i].message.get());
        EXPECT_EQ(noun->getSubject(), c.expectedName);
        EXPECT_EQ(noun->getTopic(), c.expectedTopic.empty() ? noun->getURL() : c.expectedTopic);
        EXPECT_EQ(noun->getDigest(), c.expectedDigest);
        EXPECT_EQ(noun->getSize(), c.expectedSize);
    }
}

// The digest is the body's first 253 characters in any script, however many
// bytes they take, and never ends inside a character. The message list
// fetches a message's whole text only when its size is 254 or more: a body
// too long for the contents table is read in part through a stream, and its
// size must say so; a body that came whole keeps its length.
TEST_F(MAPIMessageTest, TheDigestIsTheFirst253CharactersInAnyScript) {
    const std::string e = "\xC3\xA9";              // é, two bytes
    const std::string zhe = "\xD0\xB6";            // ж, two bytes
    const std::string cjk = "\xE6\x9C\xAC";        // 本, three bytes
    const std::string beyond = "\xF0\xA0\x80\x80"; // U+20000, four bytes
    const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, four bytes
    auto times = [](const std::string& text, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            out += text;
        }
        return out;
    };
    auto units = [](std::u16string_view text, int n) {
        std::u16string out;
        for (int i = 0; i < n; ++i) {
            out += text;
        }
        return out;
    };
    struct Case {
        const char* name;
        std::string body;
        std::u16string digest;
        std::int64_t size;
    };
    const Case cases[] = {
        {"whole-in-table", times(e, 127) + "x", units(u"\u00E9", 127) + u"x", 128},
        {"cyrillic", times(zhe, 400), units(u"\u0436", 253), 400},
        {"cjk-read-in-part", times(cjk, 400), units(u"\u672C", 253), 337},
        {"four-byte-read-in-part", times(beyond, 300), units(u"\U00020000", 253), 506},
        {"read-cut-inside-a-character", "x" + times(e, 600), u"x" + units(u"\u00E9", 252), 506},
        {"pair-at-the-end", std::string(252, 'a') + smile + "bbbb",
         std::u16string(252, u'a') + u"\U0001F600", 258},
        {"ascii", std::string(300, 'a'), std::u16string(253, u'a'), 300},
    };
    std::int64_t time = 1000000000;
    for (const Case& c : cases) {
        inbox_->addMessage(c.name, time--).props().set(PR_BODY_A, c.body);
    }
    const std::vector<RecordedMail> mails = crawlInbox();
    ASSERT_EQ(mails.size(), std::size(cases));
    for (std::size_t i = 0; i < mails.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto* noun = static_cast<const Message*>(mails[i].message.get());
        EXPECT_EQ(noun->getDigest(), cases[i].digest);
        EXPECT_EQ(noun->getSize(), cases[i].size);
    }
}

TEST_F(MAPIMessageTest, TopicFromSubject) {
    struct Case {
        std::u16string subject;
        std::u16string topic;
    };
    for (const Case& c : {Case{u"RE: Plans", u"Plans"}, Case{u"A: B: C", u"B: C"},
                          Case{u"No colon", u"No colon"}, Case{u"RE: \t\v\f ", u"kept"}}) {
        std::u16string topic = u"kept";
        ASSERT_EQ(MAPIMessage::topicFromSubject(c.subject, topic), nullptr);
        EXPECT_EQ(topic, c.topic);
    }
    std::u16string topic;
    EXPECT_EQ(MAPIMessage::topicFromSubject(u"", topic)->getId(), u"errNoMessageSubject");
}

TEST_F(MAPIMessageTest, UndownloadedWebMailAndImapBodiesAreSkippedQuietly) {
    struct Case {
        std::int32_t kind;
        std::optional<std::string> body;
        bool skipped;
    };
    const Case cases[] = {{kImapAccount, std::nullopt, true},
                          {kWebMailAccount, std::nullopt, true},
                          {kOtherAccount, std::nullopt, false},
                          // Too large for the table is downloaded: read through the stream.
                          {kImapAccount, std::string(400, 'a'), false}};
    for (const Case& c : cases) {
        SetUp();
        MemoryMessage& message = inbox_->addMessage("Mail");
        if (c.body) {
            message.props().set(PR_BODY_A, *c.body);
        }
        std::vector<RecordedMail> built;
        vestrel::BaseError* error = buildOnly(c.kind, built);
        if (c.skipped) {
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->getId(), u"skipAddMessageDueToMailMessageHasnotbeenDownloaded");
            EXPECT_EQ(error->getSeverity(), vestrel::kSeverityNone);
            EXPECT_TRUE(built.empty());
        } else {
            ASSERT_EQ(error, nullptr);
            ASSERT_EQ(built.size(), 1u);
            EXPECT_EQ(built[0].get("Digest"),
                      c.body ? std::u16string(253, u'a') : u"no message text");
        }
        TearDown();
    }
}

TEST_F(MAPIMessageTest, EveryHundredthMessageLogsProgress) {
    for (int i = 0; i < 200; ++i) {
        inbox_->addMessage("m" + std::to_string(i), 1000000000 + i);
    }
    emailCount = 0;
    crawlInbox();
    EXPECT_EQ(log_.count(u"100 Emails trolled"), 1);
    EXPECT_EQ(log_.count(u"200 Emails trolled"), 1);
    EXPECT_EQ(log_.count(u"99 Emails trolled"), 0);
    EXPECT_EQ(log_.countStarting(u"Memory Available: "), 2);
}

TEST_F(MAPIMessageTest, WithoutAProxyTheMessageFailsFatally) {
    inbox_->addMessage("Mail");
    MAPIManager& manager = logOn();
    MAPIManager::sVovavAroziProxy = nullptr;
    MAPIFolder& inbox = *manager.findFolderByPath(u"Mailbox/Inbox");
    ASSERT_EQ(inbox.openContents(false), nullptr);
    vestrel::BaseError* error = inbox.addMoreMessages();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errCannotGetVovavAroziProxy");
    EXPECT_EQ(inbox.remainingRows, 1u); // a fatal error leaves the batch unread
}

// Attachments ---------------------------------------------------------------

TEST_F(MAPIMessageTest, AttachmentsByNameRuleAndOleObjectsLeftOut) {
    MemoryMessage& message = inbox_->addMessage("With attachments");
    message.addAttachment("report.pdf", "12345");
    message.addOleAttachment("Picture");
    MemoryMessage& forwarded = message.addEmbeddedMessage("");
    forwarded.props().set(PR_SUBJECT_PREFIX_A, std::string("FW: "));
    forwarded.props().set(PR_NORMALIZED_SUBJECT_A, std::string("Notes"));
    message.addEmbeddedMessage(""); // no subject at all
    std::vector<RecordedMail> mails = crawlInbox();
    ASSERT_EQ(mails.size(), 1u);
    const std::u16string id = hexOf(message.entryId());
    std::vector<std::u16string> names;
    for (const auto& noun : mails[0].attachments) {
        const auto* file = static_cast<const FileInstance*>(noun.get());
        names.push_back(file->getName());
        EXPECT_EQ(file->getPath(), file->getURL());
    }
    EXPECT_EQ(names,
              (std::vector<std::u16string>{u"report.pdf", u"FW: Notes", u"Untitled Attachment"}));
    const auto* pdf = static_cast<const FileInstance*>(mails[0].attachments[0].get());
    EXPECT_EQ(pdf->getURL(), u"outlook_file:/" + id + u"?report.pdf");
    EXPECT_EQ(pdf->getSize(), 5);
    EXPECT_TRUE(pdf->hasCreationDate());
    EXPECT_EQ(pdf->getCreationDate(), pdf->getLastModified());
    EXPECT_EQ(mails[0].attachments[1]->getURL(), u"outlook_file:/" + id + u"?FW:%20Notes");
}

TEST_F(MAPIMessageTest, AnAttachmentThatCannotBeOpenedIsLostAlone) {
    MemoryMessage& message = inbox_->addMessage("Mail");
    message.addAttachment("a.txt", "a");
    message.addAttachment("b.txt", "b");
    FaultRule once = rule("IMessage::OpenAttach", MAPI_E_NO_ACCESS);
    once.times = 1;
    provider_->faults()->add(once);
    std::vector<RecordedMail> mails = crawlInbox();
    ASSERT_EQ(mails.size(), 1u);
    ASSERT_EQ(mails[0].attachments.size(), 1u);
    EXPECT_EQ(mails[0].attachments[0]->getName(), u"b.txt");
    EXPECT_EQ(log_.count(u"Failed to add attachment."), 1);
}

// Senders -------------------------------------------------------------------

TEST_F(MAPIMessageTest, SendersByAddressTypeDecisionTable) {
    MemoryAddressBook& book = provider_->addressBook();
    const Bytes known = book.addUser(book.root(), "Known Person", "/o=x/cn=known",
                                     {"smtp:old@x.org", "SMTP:Known@X.org"})
                            .binary(PR_ENTRYID);
    const Bytes noSmtp = book.addUser(book.root(), "No Smtp", "/o=x/cn=nosmtp").binary(PR_ENTRYID);
    const Bytes unknownId{0xDE, 0xAD};
    struct Case {
        const char* subject;
        std::string name, type, address;
        Bytes entryId;
        std::optional<RecordedPerson> sender;
    };
    const Case cases[] = {
        {"smtp",
         "Ann",
         "SMTP",
         "Ann@Example.org",
         {},
         RecordedPerson{u"Ann", u"ann@example.org", u"smtp:ann@example.org"}},
        {"smtp-empty",
         "Bob",
         "SMTP",
         "",
         {},
         RecordedPerson{u"Bob", u"smtp:#@4242", u"smtp:#@4242"}},
        {"smtp-nameless",
         "",
         "SMTP",
         "",
         {},
         RecordedPerson{u"No Name:#-4242", u"smtp:#@4242", u"smtp:#@4242"}},
        {"ex-known", "Known", "EX", "/o=x/cn=known", known,
         RecordedPerson{u"Known", u"known@x.org", u"smtp:known@x.org"}},
        {"ex-admin", "System Administrator", "EX", "/o=x/cn=admin", unknownId,
         RecordedPerson{u"System Administrator", u"unknown address#@4242",
                        u"unknown address#@4242"}},
        {"system-other", "Daemon", "SYSTEM", "daemon@host", noSmtp,
         RecordedPerson{u"Daemon", u"no valid address#@4242", u"no valid address#@4242"}},
        {"x400", "Old", "X400", "c=us;a=;p=x", {}, std::nullopt},
        {"ex-without-id", "Nobody", "EX", "x", {}, std::nullopt},
    };
    std::int64_t time = 1000000000;
    for (const Case& c : cases) {
        inbox_->addMessage(c.subject, time--).setSender(c.name, c.type, c.address, c.entryId);
    }
    std::vector<RecordedMail> mails = crawlInbox();
    ASSERT_EQ(mails.size(), std::size(cases)); // an unknown sender still adds the message
    for (std::size_t i = 0; i < mails.size(); ++i) {
        SCOPED_TRACE(cases[i].subject);
        ASSERT_EQ(mails[i].sender.has_value(), cases[i].sender.has_value());
        if (cases[i].sender) {
            EXPECT_PRED2(matches, mails[i].sender->name, cases[i].sender->name);
            EXPECT_PRED2(matches, mails[i].sender->email, cases[i].sender->email);
            EXPECT_PRED2(matches, mails[i].sender->url, cases[i].sender->url);
        }
        EXPECT_EQ(mails[i].get("Sender"), wide(cases[i].name));
    }
    EXPECT_EQ(log_.countStarting(u"Unknown email type in initSender() of X400: email# "), 1);
}

TEST_F(MAPIMessageTest, ASenderWithoutAddressTypeIsLookedUpByEntryId) {
    MemoryAddressBook& book = provider_->addressBook();
    const Bytes known =
        book.addUser(book.root(), "Known Person", "x", {"SMTP:known@x.org"}).binary(PR_ENTRYID);
    const Bytes noSmtp = book.addUser(book.root(), "No Smtp", "y").binary(PR_ENTRYID);
    MemoryMessage& first = inbox_->addMessage("by id", 1000000003);
    first.setSender("Known", "SMTP", "", known);
    first.props().remove(PR_SENDER_ADDRTYPE_A);
    MemoryMessage& fallback = inbox_->addMessage("no smtp proxy", 1000000002);
    fallback.setSender("Falls Back", "SMTP", "fall@back.org", noSmtp);
    fallback.props().remove(PR_SENDER_ADDRTYPE_A);
    MemoryMessage& broken = inbox_->addMessage("unopenable", 1000000001);
    broken.setSender("Gone", "SMTP", "gone@x.org", Bytes{0xBA, 0xD0});
    broken.props().remove(PR_SENDER_ADDRTYPE_A);
    std::vector<RecordedMail> mails = crawlInbox();
    // A sender entry that cannot be opened fails the message; no SMTP
    // address falls back to the address column.
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].sender->email, u"known@x.org");
    EXPECT_EQ(mails[1].sender->email, u"fall@back.org");
    EXPECT_EQ(mails[1].sender->name, u"Falls Back");
}

TEST_F(MAPIMessageTest, PeopleComeFromTheCacheOnceKnown) {
    for (int i = 0; i < 3; ++i) {
        inbox_->addMessage("m" + std::to_string(i), 1000000000 + i)
            .setSender("Ann", "SMTP", "ann@example.org");
    }
    std::vector<RecordedMail> mails = crawlInbox();
    ASSERT_EQ(mails.size(), 3u);
    PersonCache* cache = PersonCache::current();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->emailEntries(), 1u);
    Person* cached = cache->findByEmail(u"ann@example.org");
    ASSERT_NE(cached, nullptr);
    cached->dropReference();
}

// Mail names a person written as a bare address by that address. Whichever
// comes first, the person keeps the name of their own once it is seen, as
// sender and as recipient alike.
TEST_F(MAPIMessageTest, ANameThatIsOnlyTheAddressNeverReplacesAPersonsOwnName) {
    // Newest first: each person is seen in the order of the list.
    inbox_->addMessage("bare first", 1000000003)
        .setSender("ann@example.org", "SMTP", "ann@example.org");
    MemoryMessage& named = inbox_->addMessage("then named", 1000000002);
    named.setSender("Ann Example", "SMTP", "ann@example.org");
    named.addRecipient("Bob Example", "SMTP", "bob@example.org");
    MemoryMessage& bareAgain = inbox_->addMessage("then bare again", 1000000001);
    bareAgain.setSender("<ANN@example.org>", "SMTP", "ann@example.org");
    bareAgain.addRecipient("'bob@example.org'", "SMTP", "bob@example.org");
    const std::vector<RecordedMail> mails = crawlInbox();
    ASSERT_EQ(mails.size(), 3u);
    EXPECT_EQ(mails[0].sender->name, u"ann@example.org");
    EXPECT_EQ(mails[1].sender->name, u"Ann Example");
    EXPECT_EQ(mails[2].sender->name, u"Ann Example");
    ASSERT_EQ(mails[2].recipients.size(), 1u);
    EXPECT_EQ(mails[2].recipients[0].name, u"Bob Example");
    // The message keeps the sender's name as it came.
    EXPECT_EQ(mails[2].get("Sender"), u"<ANN@example.org>");
}

TEST_F(MAPIMessageTest, WithoutAPersonCacheMessagesStillBuild) {
    PersonCache::releaseShared();
    inbox_->addMessage("m").setSender("Ann", "SMTP", "ann@example.org");
    std::vector<RecordedMail> mails = crawlInbox();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].sender->email, u"ann@example.org");
}

// Recipients ----------------------------------------------------------------

TEST_F(MAPIMessageTest, RecipientsByAddressTypeDecisionTable) {
    MemoryAddressBook& book = provider_->addressBook();
    const Bytes carol = book.addUser(book.root(), "Carol", "/o=x/cn=carol", {"SMTP:carol@x.org"})
                            .binary(PR_ENTRYID);
    const Bytes dave =
        book.addUser(book.root(), "Dave Directory", "/o=x/cn=dave", {"SMTP:dave@x.org"})
            .binary(PR_ENTRYID);
    MemoryMessage& message = inbox_->addMessage("To many");
    message.addRecipient("Ann", "SMTP", "ann@example.org");
    message.addRecipient("", "SMTP", "nameless@example.org", carol); // by entry id
    message.addRecipient("Eve", "EX", "/o=x/cn=eve", Bytes{0x01}, "eve@x.org");
    message.addRecipient("Dave Directory", "EX", "/o=x/cn=dave", Bytes{0x02}, "not an address");
    message.addRecipient("Frank", "FAX", "12345", Bytes{0x03});
    message.addRecipient("Nobody", "FAX", "12345");
    std::vector<RecordedMail> mails = crawlInbox();
    ASSERT_EQ(mails.size(), 1u);
    // Dave's SMTP column is no address: his entry id does not open, so his
    // name is resolved in the address book.
    const std::u16string expected[] = {u"ann@example.org", u"carol@x.org", u"eve@x.org",
                                       u"dave@x.org", u"no valid address#@4242"};
    ASSERT_EQ(mails[0].recipients.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_PRED2(matches, mails[0].recipients[i].email, expected[i]);
    }
    EXPECT_EQ(mails[0].recipients[1].name, u"Carol"); // the directory's name, none given
    EXPECT_EQ(mails[0].recipients[4].name, u"Frank");
    (void)dave;
}

TEST_F(MAPIMessageTest, ARecipientTableWithoutTheSmtpColumnIsReadWithFour) {
    MemoryMessage& message = inbox_->addMessage("Mail");
    message.addRecipient("Ann", "SMTP", "ann@example.org");
    FaultRule fiveColumns = rule("IMAPITable::SetColumns", MAPI_E_BAD_COLUMN);
    fiveColumns.columnCount = 5;
    provider_->faults()->add(fiveColumns);
    std::vector<RecordedMail> mails = crawlInbox();
    ASSERT_EQ(mails.size(), 1u);
    ASSERT_EQ(mails[0].recipients.size(), 1u);
    EXPECT_EQ(mails[0].recipients[0].email, u"ann@example.org");

    // A recipient table that does not open fails the message.
    proxy_ = vestrel::Ref<RecordingProxy>::adopt(new RecordingProxy);
    MAPIManager::sVovavAroziProxy = proxy_.get();
    provider_->faults()->fail("IMessage::GetRecipientTable", MAPI_E_NO_ACCESS);
    MAPIManager* manager = nullptr;
    ASSERT_EQ(MAPIManager::getInstance(manager), nullptr);
    MAPIFolder& inbox = *manager->findFolderByPath(u"Mailbox/Inbox");
    inbox.close();
    crawl(inbox);
    EXPECT_TRUE(proxy_->mails().empty());
}

TEST(LooksLikeAddress, AtSignOutsideQuotes) {
    EXPECT_TRUE(looksLikeAddress(u"a@b"));
    EXPECT_TRUE(looksLikeAddress(u"\"x\" a@b"));
    EXPECT_FALSE(looksLikeAddress(u"\"a@b\""));
    EXPECT_FALSE(looksLikeAddress(u"plain"));
}

} // namespace
} // namespace orvane::testing
