// What only real mail on disk brings: odd messages, large attachments,
// files that vanish, looping and non-ASCII folder trees, identifiers that
// must survive a restart, changes lost to the kernel's queue running over,
// and the settings and vCard files.

#include "MaildirStore.h"
#include "PrivateDesktop.h"
#include "VCardBook.h"
#include "orvane/platform/mapi/CrawlColumns.h"
#include "orvane/platform/mapi/IAttach.h"
#include "orvane/platform/mapi/IMAPIAdviseSink.h"
#include "orvane/platform/mapi/IMAPIProp.h"
#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IMAPITable.h"
#include "orvane/platform/mapi/IMessage.h"
#include "orvane/platform/mapi/IMsgStore.h"
#include "orvane/platform/mapi/IStream.h"
#include "orvane/platform/mapi/IUnknown.h"
#include "orvane/platform/mapi/maildir/MaildirProvider.h"
#include "support/MapiTestSupport.h"
#include "support/SampleMail.h"

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <orvane/platform/shell/InotifyReader.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::platform::mapi::testing {
namespace {

namespace fs = std::filesystem;

class MaildirTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = temp_.path() / "Maildir";
        makeMaildirFolder(root_, "");
    }
    void TearDown() override {
        store_.reset();
        session_.reset();
        if (initialized_) {
            MAPIUninitialize();
        }
        installProvider(nullptr);
    }

    // expectStore: the store's folder is a Maildir, and the store opens.
    void start(bool expectStore = true) {
        maildir::ProfileSetting profile;
        profile.name = "Mail";
        profile.isDefault = true;
        profile.stores.push_back({"Mail", root_});
        profile.addressBook = addressBook_;
        installProvider(std::make_shared<maildir::MaildirProvider>(
            std::vector<maildir::ProfileSetting>{profile}, looks_));
        MAPIINIT_0 init{MAPI_INIT_VERSION, MAPI_MULTITHREAD_NOTIFICATIONS};
        ASSERT_EQ(MAPIInitialize(&init), S_OK);
        initialized_ = true;
        session_ = logon();
        ASSERT_TRUE(session_);
        store_ = openFirstStore(session_.get());
        ASSERT_EQ(static_cast<bool>(store_), expectStore);
    }

    void restart() {
        store_.reset();
        session_.reset();
        MAPIUninitialize();
        initialized_ = false;
        start();
    }

    Rows inboxRows(std::vector<ULONG> columns) {
        auto inbox = openFolder(store_.get(), "Inbox");
        MapiRef<IMAPITable> table;
        EXPECT_EQ(inbox->GetContentsTable(0, table.out()), S_OK);
        return allRows(table.get(), std::move(columns));
    }

    // The message of a contents-table row, opened through the store.
    MapiRef<IMessage> openMessage(const SRow& row) {
        Bytes id = binary(row, PR_ENTRYID);
        MapiRef<IMessage> message;
        ULONG type = 0;
        EXPECT_EQ(store_->OpenEntry(static_cast<ULONG>(id.size()), id.data(), nullptr, 0, &type,
                                    message.outAs<IUnknown>()),
                  S_OK);
        return message;
    }

    // A fresh table of the inbox with the columns a crawl reads.
    MapiRef<IMAPITable> crawledInbox() {
        auto inbox = openFolder(store_.get(), "Inbox");
        MapiRef<IMAPITable> table;
        EXPECT_EQ(inbox->GetContentsTable(0, table.out()), S_OK);
        SPropTagArray columns = contentsColumns();
        EXPECT_EQ(table->SetColumns(&columns, TBL_BATCH), S_OK);
        return table;
    }

    // A fresh table of the inbox under the restriction (none when null):
    // the count it gives before it is read, and the rows it then gives.
    std::pair<ULONG, ULONG> countAndRows(const SRestriction* restriction) {
        MapiRef<IMAPITable> table = crawledInbox();
        if (restriction != nullptr) {
            EXPECT_EQ(table->Restrict(restriction, TBL_BATCH), S_OK);
        }
        ULONG count = 0;
        EXPECT_EQ(table->GetRowCount(0, &count), S_OK);
        SRowSet* batch = nullptr;
        EXPECT_EQ(table->QueryRows(100, 0, &batch), S_OK);
        Rows rows(batch);
        return {count, rows->cRows};
    }

    // A restriction to the messages that came in after the time, as a
    // catch-up restricts each folder's table.
    struct Newer {
        SPropValue since{PR_CREATION_TIME, 0, {}};
        SRestriction restriction{};
        const SRestriction* get() const { return &restriction; }
    };
    static std::unique_ptr<Newer> newerThan(std::int64_t seconds) {
        auto newer = std::make_unique<Newer>();
        newer->since.Value.ft = fileTimeFromUnixSeconds(seconds);
        newer->restriction.rt = RES_PROPERTY;
        newer->restriction.res.resProperty = {RELOP_GT, PR_CREATION_TIME, &newer->since};
        return newer;
    }

    // A restriction to the messages whose class begins with the prefix.
    struct ClassPrefix {
        std::string prefix;
        SPropValue value{PR_MESSAGE_CLASS_A, 0, {}};
        SRestriction restriction{};
        const SRestriction* get() const { return &restriction; }
    };
    static std::unique_ptr<ClassPrefix> classBeginning(std::string prefix) {
        auto made = std::make_unique<ClassPrefix>();
        made->prefix = std::move(prefix);
        made->value.Value.lpszA = made->prefix.data();
        made->restriction.rt = RES_CONTENT;
        made->restriction.res.resContent = {FL_PREFIX, PR_MESSAGE_CLASS_A, &made->value};
        return made;
    }

    fs::path write(const std::string& unique, const std::string& text,
                   std::int64_t date = 1700000000, bool read = true) {
        return deliverFile(root_, unique, text, read, date);
    }

    vestrel::testing::TempFolder temp_;
    fs::path root_;
    // Where the store keeps its folders' looks; none when empty.
    fs::path looks_;
    fs::path addressBook_;
    bool initialized_ = false;
    MapiRef<IMAPISession> session_;
    MapiRef<IMsgStore> store_;
};

TEST_F(MaildirTest, OddMessagesAreListedWithWhatCanBeRead) {
    struct Case {
        std::string file;
        std::string text;
        std::string subject; // "<missing>" when there is none
        std::int64_t delivered;
    };
    const Case cases[] = {
        {"a-broken-mime",
         "Subject: Broken\nDate: Tue, 14 Nov 2023 22:13:20 +0000\nMIME-Version: 1.0\n"
         "Content-Type: multipart/mixed; boundary=\"never\"\n\n--wrong\nContent-Type: "
         "text/plain\n\n"
         "no closing\n",
         "Broken", 1700000000},
        {"b-no-date", "Subject: Undated\n\nText.\n", "Undated", 1600000000},
        {"c-eight-bit",
         "Subject: Gr\xfc\xdf"
         "e aus K\xf6ln\nDate: Tue, 14 Nov 2023 22:13:20 +0000\n\nx\n",
         "Grüße aus Köln", 1700000000},
        {"d-encoded",
         "Subject: =?iso-8859-1?q?=C0_bient=F4t?=\nDate: Tue, 14 Nov 2023 22:13:20 +0000\n\n",
         "À bientôt", 1700000000},
        {"e-garbage", std::string("\x00\x01\xff\xfe binary", 11), "<missing>", 1600000000},
        {"f-empty", "", "<missing>", 1600000000},
        // A NUL would cut the subject short; it becomes a blank.
        {"g-nul-in-header",
         std::string("Subject: Null\0byte\nDate: Tue, 14 Nov 2023 22:13:20 +0000\n\nx\0y\n", 62),
         "Null byte", 1700000000},
    };
    for (const Case& c : cases) {
        write(c.file, c.text, 1600000000);
    }
    start();
    Rows rows = inboxRows({PR_SUBJECT_A, PR_MESSAGE_DELIVERY_TIME, PR_MESSAGE_CLASS_A});
    ASSERT_EQ(rows->cRows, std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].file);
        EXPECT_EQ(text(rows->aRow[i], PR_SUBJECT_A), cases[i].subject);
        EXPECT_EQ(unixSecondsFromFileTime(find(rows->aRow[i], PR_MESSAGE_DELIVERY_TIME)->Value.ft),
                  cases[i].delivered);
        EXPECT_EQ(text(rows->aRow[i], PR_MESSAGE_CLASS_A), "IPM.Note");
    }
}

TEST_F(MaildirTest, GroupsAndEncodedNamesBecomeRecipients) {
    write("group", "From: =?utf-8?b?SsO8cmdlbg==?= <j@example.com>\n"
                   "To: Friends: a@example.com, \"B. Person\" <b@example.com>;, c@example.com\n"
                   "Subject: Group\n\nx\n");
    start();
    Rows rows = inboxRows({PR_ENTRYID, PR_SENDER_NAME_A, PR_SENDER_ENTRYID});
    ASSERT_EQ(rows->cRows, 1u);
    EXPECT_EQ(text(rows->aRow[0], PR_SENDER_NAME_A), "Jürgen");

    // The sender's one-off identifier opens as a directory entry.
    Bytes sender = binary(rows->aRow[0], PR_SENDER_ENTRYID);
    MapiRef<IMAPIProp> user;
    ULONG type = 0;
    ASSERT_EQ(session_->OpenEntry(static_cast<ULONG>(sender.size()), sender.data(), nullptr, 0,
                                  &type, user.outAs<IUnknown>()),
              S_OK);
    EXPECT_EQ(type, MAPI_MAILUSER);
    SPropValue* proxies = nullptr;
    ASSERT_EQ(HrGetOneProp(user.get(), PR_EMS_AB_PROXY_ADDRESSES, &proxies), S_OK);
    Props owned(proxies);
    ASSERT_EQ(proxies->Value.MVszA.cValues, 1u);
    EXPECT_STREQ(proxies->Value.MVszA.lppszA[0], "SMTP:j@example.com");

    Bytes id = binary(rows->aRow[0], PR_ENTRYID);
    MapiRef<IMessage> message;
    ASSERT_EQ(session_->OpenEntry(static_cast<ULONG>(id.size()), id.data(), nullptr, 0, &type,
                                  message.outAs<IUnknown>()),
              S_OK);
    MapiRef<IMAPITable> table;
    ASSERT_EQ(message->GetRecipientTable(0, table.out()), S_OK);
    Rows people = allRows(table.get(), {PR_DISPLAY_NAME_A, PR_EMAIL_ADDRESS_A});
    ASSERT_EQ(people->cRows, 3u);
    EXPECT_EQ(text(people->aRow[0], PR_EMAIL_ADDRESS_A), "a@example.com");
    EXPECT_EQ(text(people->aRow[1], PR_DISPLAY_NAME_A), "B. Person");
    EXPECT_EQ(text(people->aRow[2], PR_EMAIL_ADDRESS_A), "c@example.com");
}

// A message without a text/plain body gives the text of its HTML body, in
// its table row as when opened.
TEST_F(MaildirTest, HtmlOnlyMessagesHaveTheTextOfTheirHtml) {
    struct Case {
        std::string file;
        std::string text;
        std::string body;
    };
    const std::string kLetter = "Dear\xC2\xA0"
                                "Bob,\n\ncaf\xC3\xA9 \xF0\x9F\x98\x80\nbye";
    const Case cases[] = {
        {"a-single-part",
         "Subject: a\nContent-Type: text/html; charset=utf-8\n\n<html><head><style>p{}</style>"
         "</head><body><p>Dear&nbsp;Bob,</p><p>caf&eacute; &#x1F600;<br>bye</p>"
         "<script>x()</script></body></html>\n",
         kLetter},
        {"b-alternative-without-plain",
         "Subject: b\nMIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=x\n\n"
         "--x\nContent-Type: text/html; charset=iso-8859-1\nContent-Transfer-Encoding: "
         "quoted-printable\n\n<p>Dear&nbsp;Bob,</p>caf=E9 &#128512;<br>\nbye\n--x--\n",
         kLetter},
        {"c-html-and-an-attachment",
         "Subject: c\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=x\n\n"
         "--x\nContent-Type: text/html\n\n<div>See</div><div>the plan.</div>\n--x\n"
         "Content-Type: application/pdf\nContent-Disposition: attachment; filename=p.pdf\n\n"
         "%PDF\n--x--\n",
         "See\nthe plan."},
        {"d-plain-text-wins",
         "Subject: d\nMIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=x\n\n"
         "--x\nContent-Type: text/plain\n\nplain\n--x\nContent-Type: text/html\n\n<p>html</p>\n"
         "--x--\n",
         "plain"},
    };
    for (const Case& c : cases) {
        write(c.file, c.text);
    }
    start();
    Rows rows = inboxRows({PR_ENTRYID, PR_BODY_A, PR_HASATTACH});
    ASSERT_EQ(rows->cRows, std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].file);
        EXPECT_EQ(text(rows->aRow[i], PR_BODY_A), cases[i].body);
        MapiRef<IMessage> message = openMessage(rows->aRow[i]);
        ASSERT_TRUE(message);
        EXPECT_EQ(textProp(message.get(), PR_BODY_A), cases[i].body);
    }
    EXPECT_EQ(number(rows->aRow[2], PR_HASATTACH), 1);
}

// An attached message without a file name is named after its subject, so
// that it can be found and opened by name.
TEST_F(MaildirTest, AttachedMessagesWithoutAFileNameAreNamedAfterTheirSubject) {
    write("forwards",
          "Subject: Forwards\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=x\n\n"
          "--x\nContent-Type: text/plain\n\nThree.\n"
          "--x\nContent-Type: message/rfc822\n\nSubject: FW: Notes\n\nThe notes.\n"
          "--x\nContent-Type: message/rfc822\n\nFrom: a@example.org\n\nNo subject.\n"
          "--x\nContent-Type: message/rfc822\nContent-Disposition: attachment; filename=kept.eml\n"
          "\nSubject: Named\n\nNamed.\n--x--\n");
    start();
    Rows rows = inboxRows({PR_ENTRYID});
    ASSERT_EQ(rows->cRows, 1u);
    MapiRef<IMessage> message = openMessage(rows->aRow[0]);
    ASSERT_TRUE(message);
    MapiRef<IMAPITable> table;
    ASSERT_EQ(message->GetAttachmentTable(0, table.out()), S_OK);
    Rows files =
        allRows(table.get(), {PR_DISPLAY_NAME_A, PR_ATTACH_LONG_FILENAME_A, PR_ATTACH_METHOD});
    ASSERT_EQ(files->cRows, 3u);
    const char* names[] = {"FW: Notes.eml", "Attached message.eml", "kept.eml"};
    for (ULONG i = 0; i < files->cRows; ++i) {
        EXPECT_EQ(text(files->aRow[i], PR_DISPLAY_NAME_A), names[i]);
        EXPECT_EQ(text(files->aRow[i], PR_ATTACH_LONG_FILENAME_A), names[i]);
        EXPECT_EQ(number(files->aRow[i], PR_ATTACH_METHOD), ATTACH_EMBEDDED_MSG);
    }
}

// An attachment is dated as its message is (its Date header, else when the
// file was delivered), never by when the file was last renamed into the
// folder; where the attachment names its own dates, those.
TEST_F(MaildirTest, AttachmentsCarryTheirMessagesDateOrTheirOwn) {
    constexpr std::int64_t kFileDate = 1600000000;   // 2020-09-13, the file's time
    constexpr std::int64_t kSent = 1500000000;       // 2017-07-14 02:40:00 UTC
    constexpr std::int64_t kOwnCreated = 1400000000; // 2014-05-13 16:53:20 UTC
    constexpr std::int64_t kOwnChanged = 1450000000; // 2015-12-13 09:46:40 UTC
    const std::string kDate = "Date: Fri, 14 Jul 2017 02:40:00 +0000\n";
    const auto withAttachment = [](const std::string& header, const std::string& disposition) {
        return header +
               "Subject: Plan\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=x\n\n"
               "--x\nContent-Type: text/plain\n\nSee the plan.\n--x\n"
               "Content-Type: application/pdf\nContent-Disposition: attachment; filename=p.pdf" +
               disposition + "\n\n%PDF\n--x--\n";
    };
    struct Case {
        const char* file;
        std::string text;
        std::int64_t created;
        std::int64_t modified;
    };
    const Case cases[] = {
        {"a-dated-message", withAttachment(kDate, ""), kSent, kSent},
        {"b-undated-message", withAttachment("", ""), kFileDate, kFileDate},
        {"c-own-dates",
         withAttachment(kDate, ";\n creation-date=\"Tue, 13 May 2014 16:53:20 +0000\";\n"
                               " modification-date=\"Sun, 13 Dec 2015 09:46:40 +0000\""),
         kOwnCreated, kOwnChanged},
        {"d-own-modification-only",
         withAttachment(kDate, "; modification-date=\"Sun, 13 Dec 2015 09:46:40 +0000\""),
         kOwnChanged, kOwnChanged},
        {"e-unreadable-own-date", withAttachment(kDate, "; creation-date=\"soon\""), kSent, kSent},
    };
    for (const Case& c : cases) {
        write(c.file, c.text, kFileDate);
    }
    start();
    Rows rows = inboxRows({PR_ENTRYID});
    ASSERT_EQ(rows->cRows, std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].file);
        MapiRef<IMessage> message = openMessage(rows->aRow[i]);
        ASSERT_TRUE(message);
        MapiRef<IMAPITable> table;
        ASSERT_EQ(message->GetAttachmentTable(0, table.out()), S_OK);
        Rows files = allRows(table.get(), {PR_CREATION_TIME, PR_LAST_MODIFICATION_TIME});
        ASSERT_EQ(files->cRows, 1u);
        EXPECT_EQ(unixSecondsFromFileTime(find(files->aRow[0], PR_CREATION_TIME)->Value.ft),
                  cases[i].created);
        EXPECT_EQ(
            unixSecondsFromFileTime(find(files->aRow[0], PR_LAST_MODIFICATION_TIME)->Value.ft),
            cases[i].modified);
    }
}

// A NUL in the header of a nested part or of an attached message would cut
// the name short; it becomes a blank there, and a body keeps its NULs. The
// attachment runs over several of the pieces the file is read in, so the
// header after it is found with the file read once, as the parser reads it.
TEST_F(MaildirTest, NulsInNestedHeadersBecomeBlanksAndBodiesKeepTheirs) {
    std::string body;
    for (int i = 0; body.size() < 300 * 1024; ++i) {
        body += "line " + std::to_string(i) + std::string(1 + i % 3, '\0') + "\n";
    }
    write("nested", std::string("Subject: Nested\nMIME-Version: 1.0\n"
                                "Content-Type: multipart/mixed; boundary=\"outer\"\n\n"
                                "--outer\nContent-Type: text/plain\n\nText.\n"
                                "--outer\nContent-Type: application/octet-stream\n"
                                "Content-Transfer-Encoding: binary\n"
                                "Content-Disposition: attachment; filename=\"re") +
                        '\0' + "port.bin\"\n\n" + body +
                        "\n--outer\nContent-Type: message/rfc822\n\nSubject: FW: No" + '\0' +
                        "tes\n\nThe notes.\n--outer--\n");
    start();
    Rows rows = inboxRows({PR_ENTRYID});
    ASSERT_EQ(rows->cRows, 1u);
    MapiRef<IMessage> message = openMessage(rows->aRow[0]);
    ASSERT_TRUE(message);
    MapiRef<IMAPITable> table;
    ASSERT_EQ(message->GetAttachmentTable(0, table.out()), S_OK);
    Rows files = allRows(table.get(), {PR_DISPLAY_NAME_A, PR_ATTACH_SIZE});
    ASSERT_EQ(files->cRows, 2u);
    EXPECT_EQ(text(files->aRow[0], PR_DISPLAY_NAME_A), "re port.bin");
    EXPECT_EQ(number(files->aRow[0], PR_ATTACH_SIZE), static_cast<LONG>(body.size()));
    EXPECT_EQ(text(files->aRow[1], PR_DISPLAY_NAME_A), "FW: No tes.eml");

    MapiRef<IAttach> attach;
    ASSERT_EQ(message->OpenAttach(0, nullptr, 0, attach.out()), S_OK);
    MapiRef<IStream> data;
    ASSERT_EQ(attach->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, 0, data.outAs<IUnknown>()),
              S_OK);
    EXPECT_TRUE(readAll(data.get()) == body) << "the attachment lost or changed its NULs";
}

long maxResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(MaildirTest, LargeAttachmentIsDecodedAsAStreamNotLoadedWhole) {
    constexpr std::size_t kSize = 20 * 1024 * 1024;
    auto byteAt = [](std::size_t i) { return static_cast<char>((i * 31 + i / 4096) % 251); };
    {
        std::ofstream out(root_ / "cur" / "big:2,S", std::ios::binary);
        out << "Subject: Big\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
               "--b\nContent-Type: text/plain\n\nSee attached.\n--b\n"
               "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
               "Content-Disposition: attachment; filename=big.bin\n\n";
        static constexpr char kDigits[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string line;
        for (std::size_t i = 0; i < kSize; i += 3) {
            std::uint32_t n = (static_cast<unsigned char>(byteAt(i)) << 16) |
                              (static_cast<unsigned char>(byteAt(i + 1)) << 8) |
                              static_cast<unsigned char>(byteAt(i + 2));
            bool last = i + 3 > kSize;
            line += kDigits[(n >> 18) & 63];
            line += kDigits[(n >> 12) & 63];
            line += last && i + 1 >= kSize ? '=' : kDigits[(n >> 6) & 63];
            line += last && i + 2 >= kSize ? '=' : kDigits[n & 63];
            if (line.size() == 76) {
                out << line << '\n';
                line.clear();
            }
        }
        out << line << "\n--b--\n";
    }
    start();
    long before = maxResidentKiB();
    Rows rows = inboxRows({PR_ENTRYID, PR_HASATTACH});
    ASSERT_EQ(rows->cRows, 1u);
    EXPECT_EQ(number(rows->aRow[0], PR_HASATTACH), 1);
    MapiRef<IMessage> message = openMessage(rows->aRow[0]);
    ASSERT_TRUE(message);
    MapiRef<IMAPITable> table;
    ASSERT_EQ(message->GetAttachmentTable(0, table.out()), S_OK);
    Rows files = allRows(table.get(), {PR_ATTACH_NUM, PR_ATTACH_SIZE, PR_DISPLAY_NAME_A});
    ASSERT_EQ(files->cRows, 1u);
    EXPECT_EQ(number(files->aRow[0], PR_ATTACH_SIZE), static_cast<LONG>(kSize));
    EXPECT_EQ(text(files->aRow[0], PR_DISPLAY_NAME_A), "big.bin");

    MapiRef<IAttach> attach;
    ASSERT_EQ(message->OpenAttach(0, nullptr, 0, attach.out()), S_OK);
    MapiRef<IStream> data;
    ASSERT_EQ(attach->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, 0, data.outAs<IUnknown>()),
              S_OK);
    std::vector<char> chunk(64 * 1024);
    std::size_t total = 0;
    std::size_t wrong = 0;
    for (;;) {
        ULONG read = 0;
        ASSERT_EQ(data->Read(chunk.data(), static_cast<ULONG>(chunk.size()), &read), S_OK);
        if (read == 0) {
            break;
        }
        for (ULONG k = 0; k < read; ++k) {
            wrong += chunk[k] != byteAt(total + k);
        }
        total += read;
    }
    EXPECT_EQ(total, kSize);
    EXPECT_EQ(wrong, 0u);
    // Holding the decoded attachment would have grown the process by 20 MiB.
    EXPECT_LT(maxResidentKiB() - before, 10 * 1024);
}

// A folder is listed from its file names and times; each message is read
// when its row is handed out, so what a file holds then is what the row
// says, and a restriction on the time the messages came in is the listing's.
TEST_F(MaildirTest, AFolderIsListedFromItsFilesAndEachMessageReadWhenHandedOut) {
    write("a-old", "Subject: Old\n\nx\n", 1700000000);
    fs::path middle = write("b-middle", "Subject: Middle\n\nx\n", 1700000060);
    write("c-new", "Subject: New\n\nx\n", 1700000120);
    start();
    MapiRef<IMAPITable> table = crawledInbox();
    ASSERT_TRUE(table);
    auto countAfter = [&](std::int64_t seconds) {
        SPropValue since{PR_CREATION_TIME, 0, {}};
        since.Value.ft = fileTimeFromUnixSeconds(seconds);
        SRestriction newer{};
        newer.rt = RES_PROPERTY;
        newer.res.resProperty = {RELOP_GT, PR_CREATION_TIME, &since};
        EXPECT_EQ(table->Restrict(&newer, TBL_BATCH), S_OK);
        ULONG count = 0;
        EXPECT_EQ(table->GetRowCount(0, &count), S_OK);
        return count;
    };
    // Nothing came in after now; everything after a time before the files.
    EXPECT_EQ(countAfter(::time(nullptr) + 60), 0u);
    EXPECT_EQ(countAfter(1600000000), 3u);

    // Changed and removed after the listing, before the rows are asked for.
    deliverFile(root_, "c-new", "Subject: Rewritten\n\nx\n", true, 1700000120);
    fs::remove(middle);
    SRowSet* batch = nullptr;
    ASSERT_EQ(table->QueryRows(10, 0, &batch), S_OK);
    Rows rows(batch);
    ASSERT_EQ(rows->cRows, 3u);
    std::vector<std::string> subjects;
    const SRow* removed = nullptr;
    for (ULONG i = 0; i < rows->cRows; ++i) {
        const SRow& row = rows->aRow[i];
        EXPECT_EQ(text(row, PR_MESSAGE_CLASS_A), "IPM.Note");
        if (row.lpProps[kSubjectColumn].ulPropTag == PROP_TAG(PT_ERROR, PROP_ID(PR_SUBJECT_A))) {
            removed = &row;
        } else {
            subjects.push_back(text(row, PR_SUBJECT_A));
        }
    }
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(subjects, (std::vector<std::string>{"Old", "Rewritten"}));
    // The removed one keeps what the listing knew, and opening it finds nothing.
    ASSERT_NE(removed, nullptr);
    Bytes id = binary(*removed, PR_ENTRYID);
    MapiRef<IUnknown> message;
    ULONG type = 0;
    EXPECT_EQ(store_->OpenEntry(static_cast<ULONG>(id.size()), id.data(), nullptr, 0, &type,
                                message.out()),
              MAPI_E_NOT_FOUND);
}

// Counting a folder looks at no file of it; the rows read after are in
// the order of the times the files give, not the names.
TEST_F(MaildirTest, AFolderCountedBeforeItIsReadGivesItsRowsNewestFirst) {
    const std::int64_t now = ::time(nullptr);
    write("a", "Subject: A\n\nx\n", now + 3000);
    write("b", "Subject: B\n\nx\n", now + 1000);
    write("c", "Subject: C\n\nx\n", now + 2000);
    start();
    MapiRef<IMAPITable> table = crawledInbox();
    ASSERT_TRUE(table);
    SSortOrder newest{PR_CREATION_TIME, TABLE_SORT_DESCEND};
    SSortOrderSet sort{1, 0, 0, &newest};
    ASSERT_EQ(table->SortTable(&sort, TBL_BATCH), S_OK);
    ULONG count = 0;
    ASSERT_EQ(table->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 3u);

    SRowSet* batch = nullptr;
    ASSERT_EQ(table->QueryRows(10, 0, &batch), S_OK);
    Rows rows(batch);
    std::vector<std::string> subjects;
    for (ULONG i = 0; i < rows->cRows; ++i) {
        subjects.push_back(text(rows->aRow[i], PR_SUBJECT_A));
    }
    EXPECT_EQ(subjects, (std::vector<std::string>{"A", "C", "B"}));
}

// A folder counted before it is read is counted from its directories
// alone; the count is the number of rows the same restriction then gives,
// whether the restriction reads what every row holds alike (the class) or
// what differs from row to row (the flags, the time).
TEST_F(MaildirTest, AFolderCountedBeforeItIsReadHasAsManyRowsAsItThenGives) {
    write("a-read", "Subject: A\n\nx\n", 1700000000);
    write("b-read", "Subject: B\n\nx\n", 1700000100);
    write("c-unread", "Subject: C\n\nx\n", 1700000200, false);
    // Neither a hidden file nor a folder is a message; a link to a file is.
    std::ofstream(root_ / "cur" / ".hidden") << "Subject: Hidden\n\nx\n";
    fs::create_directories(root_ / "cur" / "a-folder");
    fs::create_symlink(root_ / "cur" / "a-read:2,S", root_ / "new" / "d-link");
    start();

    static char kIpm[] = "IPM";
    static char kContact[] = "IPM.Contact";
    SPropValue ipm{PR_MESSAGE_CLASS_A, 0, {}};
    ipm.Value.lpszA = kIpm;
    SPropValue contact{PR_MESSAGE_CLASS_A, 0, {}};
    contact.Value.lpszA = kContact;
    // Every file came into the folder just now.
    SPropValue since{PR_CREATION_TIME, 0, {}};
    since.Value.ft = fileTimeFromUnixSeconds(::time(nullptr) + 60);
    SRestriction mail{};
    mail.rt = RES_CONTENT;
    mail.res.resContent = {FL_PREFIX, PR_MESSAGE_CLASS_A, &ipm};
    SRestriction contacts{};
    contacts.rt = RES_CONTENT;
    contacts.res.resContent = {FL_PREFIX, PR_MESSAGE_CLASS_A, &contact};
    SRestriction unread{};
    unread.rt = RES_BITMASK;
    unread.res.resBitMask = {BMR_EQZ, PR_MESSAGE_FLAGS, MSGFLAG_READ};
    SRestriction newer{};
    newer.rt = RES_PROPERTY;
    newer.res.resProperty = {RELOP_GT, PR_CREATION_TIME, &since};
    SRestriction mailAndUnread[] = {mail, unread};
    SRestriction both{};
    both.rt = RES_AND;
    both.res.resAnd = {2, mailAndUnread};

    const struct Case {
        const char* name;
        const SRestriction* restriction;
        ULONG rows;
    } cases[] = {
        {"no restriction", nullptr, 4},
        // What every row holds alike: all of them or none.
        {"mail classes", &mail, 4},
        {"a class no message has", &contacts, 0},
        // What differs from row to row: the rows are listed to count.
        {"unread", &unread, 2},
        {"mail classes and unread", &both, 2},
        {"after a time", &newer, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(countAndRows(c.restriction), std::make_pair(c.rows, c.rows));
    }
}

// Sets the times of the folder's cur/ and new/, as a mailbox left alone
// since then (or, earlier than before, after the clock was set back).
void setDirectoryTimes(const fs::path& folder, std::int64_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    for (const char* sub : {"cur", "new"}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, (folder / sub).c_str(), times, 0), 0);
    }
}

// Until the clock reads later than the file's last change by more than
// the kernel's tick: what is done from then on is told from it by time.
void awaitClockPastChangeOf(const fs::path& file) {
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    const std::int64_t changed = info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec;
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        if (now.tv_sec * 1'000'000'000LL + now.tv_nsec > changed + 50'000'000) {
            return;
        }
        std::this_thread::yield();
    }
}

// A catch-up after a start lists a folder only when its directories
// changed since a crawl last listed it: a message new, moved in or out,
// removed or flagged anew is found, the whole folder once the clock was
// set back; a folder whose directories still carry the times of that
// listing is passed over unread, and counted as that listing found it.
TEST_F(MaildirTest, ACatchUpListsAFolderOnlyWhenItsDirectoriesChanged) {
    constexpr std::int64_t kLongAgo = 1700000000;
    const fs::path outside = temp_.path() / "outside";
    fs::create_directories(outside);
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> change;
        ULONG rowsAfter; // listed as come after the last crawl
        ULONG count;
    } cases[] = {
        {"nothing changed", [](const fs::path&) {}, 0, 1},
        {"a file behind unchanged times",
         [](const fs::path& folder) {
             deliverFile(folder, "b-new", "Subject: Hidden\n\nx\n", false, kLongAgo);
             setDirectoryTimes(folder, kLongAgo);
         },
         0, 1},
        {"new",
         [](const fs::path& folder) {
             deliverFile(folder, "b-new", "Subject: New\n\nx\n", false, kLongAgo);
         },
         1, 2},
        {"moved in",
         [&](const fs::path& folder) {
             deliverFile(outside.parent_path() / "outside-maildir", "c-moved",
                         "Subject: Moved\n\nx\n", true, kLongAgo);
             fs::rename(outside.parent_path() / "outside-maildir" / "cur" / "c-moved:2,S",
                        folder / "cur" / "c-moved:2,S");
         },
         1, 2},
        {"moved out",
         [&](const fs::path& folder) {
             fs::rename(folder / "cur" / "a-old:2,S", outside / "a-old:2,S");
         },
         0, 0},
        {"removed", [](const fs::path& folder) { fs::remove(folder / "cur" / "a-old:2,S"); }, 0, 0},
        {"flagged anew",
         [](const fs::path& folder) {
             fs::rename(folder / "cur" / "a-old:2,S", folder / "cur" / "a-old:2,FS");
         },
         1, 1},
        {"clock set back",
         [](const fs::path& folder) {
             deliverFile(folder, "b-new", "Subject: New\n\nx\n", false, kLongAgo - 100000);
             setDirectoryTimes(folder, kLongAgo - 100000);
         },
         2, 2},
    };
    makeMaildirFolder(outside.parent_path() / "outside-maildir", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root_ = temp_.path() / c.name;
        looks_ = temp_.path() / (std::string(c.name) + " looks");
        makeMaildirFolder(root_, "");
        const fs::path old = write("a-old", "Subject: Old\n\nx\n", kLongAgo);
        setDirectoryTimes(root_, kLongAgo);
        awaitClockPastChangeOf(old);
        start();
        // The crawl that read the folder through.
        ASSERT_EQ(countAndRows(newerThan(0)->get()), std::make_pair(1U, 1U));
        c.change(root_);
        restart();
        // Later than every file's time: only what came after the last crawl
        // is taken as new.
        EXPECT_EQ(countAndRows(newerThan(::time(nullptr) + 600)->get()),
                  std::make_pair(c.rowsAfter, c.rowsAfter));
        EXPECT_EQ(countAndRows(classBeginning("IPM")->get()).first, c.count);
        TearDown();
    }
}

// While its folders are watched, a folder is counted from the watch's
// index, and still has as many rows as it then gives: a message counts
// once its notice has come, one gone no longer, one with two files once.
TEST_F(MaildirTest, AWatchedFolderIsCountedAsItsNoticesTell) {
    write("kept", "Subject: Kept\n\nx\n");
    const fs::path going = write("going", "Subject: Going\n\nx\n");
    start();
    RecordingSink* sink = RecordingSink::create();
    ULONG connection = 0;
    ASSERT_EQ(store_->Advise(0, nullptr, fnevObjectCreated | fnevObjectDeleted | fnevObjectModified,
                             sink, &connection),
              S_OK);
    static char kIpm[] = "IPM";
    SPropValue ipm{PR_MESSAGE_CLASS_A, 0, {}};
    ipm.Value.lpszA = kIpm;
    SRestriction mail{};
    mail.rt = RES_CONTENT;
    mail.res.resContent = {FL_PREFIX, PR_MESSAGE_CLASS_A, &ipm};
    const auto both = [](ULONG n) { return std::make_pair(n, n); };
    EXPECT_EQ(countAndRows(&mail), both(2));

    write("arrived", "Subject: Arrived\n\nx\n", 1700000000, false);
    ASSERT_TRUE(sink->waitFor(fnevObjectCreated));
    EXPECT_EQ(countAndRows(&mail), both(3));
    fs::remove(going);
    ASSERT_TRUE(sink->waitFor(fnevObjectDeleted));
    EXPECT_EQ(countAndRows(&mail), both(2));
    // A copy in new/ of a message read in cur/ is the same message.
    fs::copy_file(root_ / "cur" / "kept:2,S", root_ / "new" / "kept");
    ASSERT_TRUE(sink->waitFor(fnevObjectModified));
    EXPECT_EQ(countAndRows(&mail), both(2));

    EXPECT_EQ(store_->Unadvise(connection), S_OK);
    sink->Release();
}

// A message is parsed once for its row and its opening; a file written
// again between the two is read again, whatever changed in it.
TEST_F(MaildirTest, AMessageOpenedAfterItsRowIsTheFileAsItIsThen) {
    struct Case {
        const char* name;
        const char* rewritten; // nullptr: left as it was
        const char* subject;
        const char* body;
    } cases[] = {
        {"unchanged", nullptr, "First", "first body\n"},
        {"longer", "Subject: Second\n\nsecond, longer body\n", "Second", "second, longer body\n"},
        // As long as before: only its time tells it changed.
        {"same size", "Subject: Third\n\nthird body\n", "Third", "third body\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = write(std::string("m-") + c.name, "Subject: First\n\nfirst body\n");
        start();
        Rows rows = inboxRows({PR_ENTRYID, PR_SUBJECT_A, PR_BODY_A});
        ASSERT_EQ(rows->cRows, 1u);
        ASSERT_EQ(text(rows->aRow[0], PR_SUBJECT_A), "First");
        if (c.rewritten != nullptr) {
            std::ofstream(file, std::ios::trunc) << c.rewritten;
        }
        MapiRef<IMessage> message = openMessage(rows->aRow[0]);
        ASSERT_TRUE(message);
        EXPECT_EQ(textProp(message.get(), PR_SUBJECT_A), c.subject);
        EXPECT_EQ(textProp(message.get(), PR_BODY_A), c.body);
        TearDown();
        fs::remove(file);
    }
}

// The messages parsed for a batch of rows are kept for the opens that
// follow, each for its own row; one written again meanwhile is read again.
TEST_F(MaildirTest, EachMessageOfABatchOpensAsItsOwnFileIsThen) {
    const std::int64_t now = ::time(nullptr);
    std::vector<fs::path> files;
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        files.push_back(write("b-" + n, "Subject: Batch " + n + "\n\nbody " + n + "\n", now - i));
    }
    start();
    Rows rows = inboxRows({PR_ENTRYID, PR_SUBJECT_A});
    ASSERT_EQ(rows->cRows, 3u);
    std::ofstream(files[1], std::ios::trunc) << "Subject: Rewritten\n\nnew body, longer\n";
    // Opened last first: the order of the opens does not matter.
    for (int i = 2; i >= 0; --i) {
        const std::string subject = text(rows->aRow[i], PR_SUBJECT_A);
        SCOPED_TRACE(subject);
        const bool rewritten = subject == "Batch 1";
        MapiRef<IMessage> message = openMessage(rows->aRow[i]);
        ASSERT_TRUE(message);
        EXPECT_EQ(textProp(message.get(), PR_SUBJECT_A), rewritten ? "Rewritten" : subject);
        EXPECT_EQ(textProp(message.get(), PR_BODY_A),
                  rewritten ? "new body, longer\n" : "body " + subject.substr(6) + "\n");
    }
}

// The bytes this process has read so far, from files and pipes alike.
std::uint64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return 0;
}

// Naming a folder's messages (their long-term identifiers, as the messages
// still in a folder are listed) reads none of them, and their class as much
// as their header blocks; the answers are those of the rows read whole.
TEST_F(MaildirTest, RowsAskedForIdentifiersAndClassReadNoMoreThanEachHeaderBlock) {
    const std::string longBody(8 << 20, 'x');
    const std::string report =
        "Subject: Undeliverable\nMIME-Version: 1.0\n"
        "Content-Type: multipart/report; report-type=delivery-status;\n"
        " boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\nfailed\n--b--\n";
    std::string crlfReport;
    for (char c : report) {
        crlfReport += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    struct Case {
        const char* unique;
        std::string text;
        const char* messageClass;
    };
    const Case cases[] = {
        {"a-note", "Subject: Long\n\n" + longBody + "\n", "IPM.Note"},
        {"b-report", report + longBody, "REPORT.IPM.Note.NDR"},
        {"c-crlf-report", crlfReport, "REPORT.IPM.Note.NDR"},
        {"d-no-headers", "\x01\x02 not a message at all\n\n" + longBody, "IPM.Note"},
        {"e-empty", "", "IPM.Note"},
    };
    for (const Case& c : cases) {
        write(c.unique, c.text);
    }
    start();
    // The class rows of each message by its identifier, and the bytes read for them.
    auto read = [&](std::vector<ULONG> columns,
                    const std::function<HRESULT(IMAPITable*)>& restrict) {
        auto inbox = openFolder(store_.get(), "Inbox");
        MapiRef<IMAPITable> table;
        EXPECT_EQ(inbox->GetContentsTable(0, table.out()), S_OK);
        if (restrict) {
            EXPECT_EQ(restrict(table.get()), S_OK);
        }
        const bool withClass =
            std::find(columns.begin(), columns.end(), PR_MESSAGE_CLASS_A) != columns.end();
        const std::uint64_t before = bytesReadSoFar();
        Rows rows = allRows(table.get(), std::move(columns));
        const std::uint64_t bytes = bytesReadSoFar() - before;
        std::map<Bytes, std::string> classes;
        for (ULONG i = 0; i < rows->cRows; ++i) {
            const SRow& row = rows->aRow[i];
            EXPECT_EQ(binary(row, PR_LONGTERM_ENTRYID_FROM_TABLE), binary(row, PR_ENTRYID));
            classes[binary(row, PR_ENTRYID)] = withClass ? text(row, PR_MESSAGE_CLASS_A) : "";
        }
        return std::pair{classes, bytes};
    };

    const auto [whole, wholeBytes] = read(
        {PR_ENTRYID, PR_LONGTERM_ENTRYID_FROM_TABLE, PR_MESSAGE_CLASS_A, PR_SUBJECT_A}, nullptr);
    ASSERT_EQ(whole.size(), std::size(cases));
    std::vector<std::string> wholeClasses;
    for (const auto& [id, messageClass] : whole) {
        wholeClasses.push_back(messageClass);
    }
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        expected.push_back(c.messageClass);
    }
    std::sort(wholeClasses.begin(), wholeClasses.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(wholeClasses, expected);
    EXPECT_GT(wholeBytes, 3 * longBody.size()) << "rows read whole read their messages";

    const auto [classed, classedBytes] =
        read({PR_ENTRYID, PR_LONGTERM_ENTRYID_FROM_TABLE, PR_MESSAGE_CLASS_A}, nullptr);
    EXPECT_EQ(classed, whole);
    EXPECT_LT(classedBytes, longBody.size() / 4);

    // Only the identifiers, of the messages of mail classes (which a report
    // is too): no message is read.
    const auto [named, namedBytes] =
        read({PR_ENTRYID, PR_LONGTERM_ENTRYID_FROM_TABLE}, restrictToIpm);
    EXPECT_EQ(named.size(), whole.size());
    EXPECT_LT(namedBytes, 64u << 10);

    // A restriction that a report's class fails looks each class up.
    const auto notes = classBeginning("IPM");
    const auto [restricted, restrictedBytes] =
        read({PR_ENTRYID, PR_LONGTERM_ENTRYID_FROM_TABLE},
             [&](IMAPITable* table) { return table->Restrict(notes->get(), TBL_BATCH); });
    EXPECT_EQ(restricted.size(), 3u);
    EXPECT_LT(restrictedBytes, longBody.size() / 4);
}

// A table's listing says where each message lay when the folder was read;
// one renamed since (flagged, or taken from new/ into cur/) is read and
// opened all the same, under its name as it is then.
TEST_F(MaildirTest, AMessageRenamedAfterTheListingIsReadUnderItsNewName) {
    struct Case {
        const char* name;
        bool listedRead; // listed in cur/ as read, else in new/
        const char* then;
    } cases[] = {{"flagged", true, "cur/flagged:2,FS"}, {"seen", false, "cur/seen:2,S"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string subject = std::string("Renamed ") + c.name;
        const fs::path file =
            write(c.name, "Subject: " + subject + "\n\nx\n", 1700000000, c.listedRead);
        start();
        MapiRef<IMAPITable> table = crawledInbox();
        ASSERT_TRUE(table);
        const auto newer = newerThan(1600000000);
        ASSERT_EQ(table->Restrict(newer->get(), TBL_BATCH), S_OK);
        ULONG count = 0;
        ASSERT_EQ(table->GetRowCount(0, &count), S_OK);
        ASSERT_EQ(count, 1u);
        fs::rename(file, root_ / c.then);
        SRowSet* batch = nullptr;
        ASSERT_EQ(table->QueryRows(10, 0, &batch), S_OK);
        Rows rows(batch);
        ASSERT_EQ(rows->cRows, 1u);
        EXPECT_EQ(text(rows->aRow[0], PR_SUBJECT_A), subject);
        MapiRef<IMessage> message = openMessage(rows->aRow[0]);
        ASSERT_TRUE(message);
        EXPECT_EQ(textProp(message.get(), PR_SUBJECT_A), subject);
        message.reset();
        table.reset();
        TearDown();
        fs::remove(root_ / c.then);
    }
}

TEST_F(MaildirTest, MessageDeletedAfterListingIsNotFound) {
    fs::path file = write("doomed", "Subject: Doomed\n\nx\n");
    start();
    Rows rows = inboxRows({PR_ENTRYID});
    ASSERT_EQ(rows->cRows, 1u);
    fs::remove(file);
    Bytes id = binary(rows->aRow[0], PR_ENTRYID);
    MapiRef<IUnknown> message;
    ULONG type = 0;
    EXPECT_EQ(store_->OpenEntry(static_cast<ULONG>(id.size()), id.data(), nullptr, 0, &type,
                                message.out()),
              MAPI_E_NOT_FOUND);
}

TEST_F(MaildirTest, EntryIdsSurviveRestartsAndFlagChanges) {
    fs::path file = write("kept", "Subject: Kept\n\nx\n", 1700000000, false);
    start();
    Rows before = inboxRows({PR_ENTRYID, PR_MESSAGE_FLAGS});
    ASSERT_EQ(before->cRows, 1u);
    EXPECT_EQ(number(before->aRow[0], PR_MESSAGE_FLAGS).value() & MSGFLAG_READ, 0);
    fs::rename(file, root_ / "cur" / "kept:2,RS");
    restart();
    Rows after = inboxRows({PR_ENTRYID, PR_MESSAGE_FLAGS});
    ASSERT_EQ(after->cRows, 1u);
    EXPECT_EQ(binary(after->aRow[0], PR_ENTRYID), binary(before->aRow[0], PR_ENTRYID));
    EXPECT_EQ(number(after->aRow[0], PR_MESSAGE_FLAGS).value() & MSGFLAG_READ,
              static_cast<LONG>(MSGFLAG_READ));
}

TEST_F(MaildirTest, EntryIdsNamingPathsOutsideTheStoreAreRefused) {
    write("inside", "Subject: Inside\n\nx\n");
    start();
    Bytes id = binary(inboxRows({PR_ENTRYID})->aRow[0], PR_ENTRYID);
    Bytes prefix(id.begin(), id.begin() + 13);
    for (std::string payload : {std::string("../../etc/passwd"), std::string("/x/../y"),
                                std::string(".."), std::string("..//etc")}) {
        Bytes forged = prefix;
        forged.insert(forged.end(), payload.begin(), payload.end());
        MapiRef<IUnknown> object;
        ULONG type = 0;
        EXPECT_EQ(store_->OpenEntry(static_cast<ULONG>(forged.size()), forged.data(), nullptr, 0,
                                    &type, object.out()),
                  MAPI_E_INVALID_ENTRYID)
            << payload;
    }
}

TEST_F(MaildirTest, AStoreWhoseFolderIsMissingOrNoMaildirDoesNotOpenAndSaysWhichFolder) {
    const fs::path notMaildir = temp_.path() / "Documents";
    fs::create_directories(notMaildir / "letters");
    const fs::path file = temp_.path() / "mbox";
    std::ofstream(file) << "From a@b\n";
    struct Case {
        fs::path root;
        HRESULT expected;
        std::string says;
    };
    const Case cases[] = {{temp_.path() / "Mial", MAPI_E_NOT_FOUND, " does not exist"},
                          {notMaildir, MAPI_E_INVALID_OBJECT, " is not a Maildir"},
                          {file, MAPI_E_INVALID_OBJECT, " is not a Maildir"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root.string());
        root_ = c.root;
        start(false);
        MapiRef<IMAPITable> stores;
        ASSERT_EQ(session_->GetMsgStoresTable(0, stores.out()), S_OK);
        Rows rows = allRows(stores.get(), {PR_ENTRYID});
        ASSERT_EQ(rows->cRows, 1u) << "the store is listed all the same";
        Bytes id = binary(rows->aRow[0], PR_ENTRYID);
        MapiRef<IMsgStore> store;
        ASSERT_EQ(session_->OpenMsgStore(0, static_cast<ULONG>(id.size()), id.data(), nullptr, 0,
                                         store.out()),
                  c.expected);
        MAPIERROR* info = nullptr;
        ASSERT_EQ(session_->GetLastError(c.expected, 0, &info), S_OK);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(std::string(info->lpszError),
                  "the folder " + c.root.string() + c.says +
                      (c.expected == MAPI_E_NOT_FOUND ? "" : " (it has no cur and new folders)"));
        MAPIFreeBuffer(info);
        ASSERT_EQ(session_->GetLastError(S_OK, 0, &info), S_OK);
        EXPECT_EQ(info, nullptr) << "nothing to tell of another result";
        TearDown();
    }
}

// A person's card that the desktop did not show says why, as the session
// tells it: the program the type's desktop entry names that is missing or
// that failed, or xdg-open's own failure when the desktop tells no more.
TEST_F(MaildirTest, ACardTheDesktopDoesNotShowSaysWhy) {
    ASSERT_TRUE(fs::exists("/usr/bin/xdg-mime")) << "xdg-utils is not installed";
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Example\r\nEMAIL:ann@example.org\r\nEND:VCARD\r\n";
    addressBook_ = temp_.path() / "contacts.vcf";
    std::ofstream(addressBook_, std::ios::binary) << card;
    struct Case {
        const char* name;
        const char* entry; // the desktop entry's Name and Exec for text/vcard; none when null
        const char* exec;
        int exitCode;    // xdg-open's
        bool askDesktop; // xdg-mime can be asked
        HRESULT expected;
        std::vector<std::string> told; // what the session's last error says, each part
    };
    const Case cases[] = {
        {"shown", "Ghost Editor", "/usr/bin/ghost-editor %f", 0, true, S_OK, {}},
        {"program missing",
         "Ghost Editor",
         "/usr/bin/ghost-editor %f",
         4,
         true,
         MAPI_E_CALL_FAILED,
         {"Ghost Editor is not installed", "/usr/bin/ghost-editor", "text/vcard",
          "xdg-mime default"}},
        {"program failed",
         "Failing Viewer",
         "false %f",
         4,
         true,
         MAPI_E_CALL_FAILED,
         {"Failing Viewer (false)", "files of type text/vcard", "failed", "code 4"}},
        {"helper failed",
         "Failing Viewer",
         "false %f",
         1,
         true,
         MAPI_E_CALL_FAILED,
         {"xdg-open could not open it", "code 1"}},
        {"no program found",
         nullptr,
         nullptr,
         3,
         false,
         MAPI_E_CALL_FAILED,
         {"xdg-open could not open it", "found no program to open it with"}},
        {"no program set", nullptr, nullptr, 0, true, E_NO_ASSOCIATION, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::shell::testing::PrivateDesktop desktop;
        if (c.entry != nullptr) {
            desktop.setDefault("text/vcard", "card-viewer.desktop", c.entry, c.exec);
        }
        desktop.fakeHelper("xdg-open", c.exitCode);
        const std::string path = desktop.path("fake") + (c.askDesktop ? ":/usr/bin:/bin" : "");
        const vestrel::testing::ScopedVariable searched("PATH", path.c_str());
        start();
        MapiRef<IAddrBook> book;
        ASSERT_EQ(session_->OpenAddressBook(0, nullptr, AB_NO_DIALOG, book.out()), S_OK);
        ADRLIST* list = nullptr;
        ASSERT_EQ(allocateAdrList(1, &list), S_OK);
        void* value = nullptr;
        ASSERT_EQ(MAPIAllocateBuffer(sizeof(SPropValue), &value), S_OK);
        list->aEntries[0].cValues = 1;
        list->aEntries[0].rgPropVals = static_cast<SPropValue*>(value);
        list->aEntries[0].rgPropVals[0].ulPropTag = PR_DISPLAY_NAME_A;
        list->aEntries[0].rgPropVals[0].Value.lpszA = const_cast<char*>("Ann Example");
        ASSERT_EQ(book->ResolveName(0, 0, nullptr, list), S_OK);
        const SPropValue* id =
            find(list->aEntries[0].rgPropVals, list->aEntries[0].cValues, PR_ENTRYID);
        ASSERT_NE(id, nullptr);
        const Bytes ann(id->Value.bin.lpb, id->Value.bin.lpb + id->Value.bin.cb);
        FreePadrlist(list);

        ULONG_PTR window = 0;
        EXPECT_EQ(book->Details(&window, nullptr, nullptr, static_cast<ULONG>(ann.size()),
                                ann.data(), nullptr, nullptr, nullptr, 0),
                  c.expected);
        MAPIERROR* info = nullptr;
        ASSERT_EQ(session_->GetLastError(c.expected, 0, &info), S_OK);
        const std::string told = info != nullptr ? info->lpszError : "";
        MAPIFreeBuffer(info);
        EXPECT_EQ(told.empty(), c.told.empty()) << told;
        for (const std::string& part : c.told) {
            EXPECT_NE(told.find(part), std::string::npos) << told << "\nlacks: " << part;
        }
        // The card went to xdg-open as a private copy, unless no program is
        // set for cards.
        std::ifstream handed(desktop.path("fake/arguments"));
        std::string copy;
        std::getline(handed, copy);
        if (c.expected == E_NO_ASSOCIATION) {
            EXPECT_EQ(copy, "");
        } else {
            EXPECT_EQ(fs::path(copy).filename(), "contact.vcf");
        }
        book.reset();
        TearDown();
    }
}

TEST_F(MaildirTest, LoopingLinksAndMissingParentsGiveEachFolderOnce) {
    makeMaildirFolder(root_, ".A.B");
    fs::create_directory_symlink(".", root_ / ".Self");
    fs::create_directory_symlink(".Loop", root_ / ".Loop");
    fs::create_directory_symlink(".A.B", root_ / ".Twin");
    fs::create_symlink("loop", root_ / "cur" / "loop");
    write("real", "Subject: Real\n\nx\n");
    start();
    auto top = openFolder(store_.get(), "");
    ASSERT_TRUE(top);
    EXPECT_EQ(childNames(top.get()), (std::vector<std::string>{"Inbox", "A"}));
    auto a = openFolder(store_.get(), "A");
    ASSERT_TRUE(a);
    EXPECT_EQ(childNames(a.get()), std::vector<std::string>{"B"});
    EXPECT_EQ(inboxRows({PR_SUBJECT_A})->cRows, 1u);
}

TEST_F(MaildirTest, FolderNamesOutsideAsciiAreShownDecoded) {
    makeMaildirFolder(root_, ".Entwürfe");
    makeMaildirFolder(root_, ".&ZeVnLIqe-");
    makeMaildirFolder(root_, ".R&-D");
    start();
    EXPECT_EQ(childNames(openFolder(store_.get(), "").get()),
              (std::vector<std::string>{"Inbox", "日本語", "Entwürfe", "R&D"}));
    EXPECT_TRUE(openFolder(store_.get(), "日本語"));
    EXPECT_EQ(maildir::decodeFolderName("&-&ZeVnLIqe-x"), "&日本語x");
    EXPECT_EQ(maildir::decodeFolderName("broken&ZeV"), "broken&ZeV");
}

// Records the store's notices as "event dir/unique" and holds the store's
// watching thread in the first one until let go, so that what the kernel
// queues meanwhile can be taken from under it, as an overflow loses it.
class HoldingSink : public IMAPIAdviseSink {
public:
    HRESULT QueryInterface(const IID&, void** object) override {
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    ULONG OnNotify(ULONG count, NOTIFICATION* notifications) override {
        std::unique_lock lock(lock_);
        for (ULONG i = 0; i < count; ++i) {
            const OBJECT_NOTIFICATION& object = notifications[i].info.obj;
            // The identifier's payload after its 13 bytes of kind and store.
            const std::string payload(object.lpEntryID + 13, object.lpEntryID + object.cbEntryID);
            seen_.push_back(eventName(notifications[i].ulEventType) + " " + payload);
        }
        held_ = !released_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
        return 0;
    }

    void waitUntilHeld() {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [&] { return held_; });
    }
    void release() {
        std::lock_guard lock(lock_);
        released_ = true;
        changed_.notify_all();
    }
    // Every notice once the one given has come; generously bounded, so a
    // notice that never comes fails the test rather than hanging it.
    std::vector<std::string> seenUntil(const std::string& last) {
        std::unique_lock lock(lock_);
        changed_.wait_for(lock, std::chrono::seconds(20), [&] {
            return std::find(seen_.begin(), seen_.end(), last) != seen_.end();
        });
        std::vector<std::string> seen = seen_;
        std::sort(seen.begin(), seen.end());
        return seen;
    }

private:
    static std::string eventName(ULONG type) {
        switch (type) {
        case fnevObjectCreated:
            return "created";
        case fnevObjectDeleted:
            return "deleted";
        case fnevObjectModified:
            return "modified";
        case fnevObjectMoved:
            return "moved";
        default:
            return std::to_string(type);
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> seen_;
    bool held_ = false;
    bool released_ = false;
};

TEST_F(MaildirTest, ChangesLostToAQueueOverflowAreFoundByReadingTheFoldersAgain) {
    makeMaildirFolder(root_, ".Archive");
    const fs::path going = write("going", "Subject: Going\n\nx\n");
    const fs::path unread = write("unread", "Subject: Unread\n\nx\n", 1700000000, false);
    const fs::path filed = write("filed", "Subject: Filed\n\nx\n");
    write("kept", "Subject: Kept\n\nx\n");
    auto state = maildir::makeStoreState("Mail", root_, true);
    auto store = maildir::openMaildirStore(state);
    HoldingSink sink;
    ULONG connection = 0;
    ASSERT_EQ(store->advise(
                  {}, fnevObjectCreated | fnevObjectDeleted | fnevObjectModified | fnevObjectMoved,
                  &sink, connection),
              S_OK);
    write("first", "Subject: First\n\nx\n");
    sink.waitUntilHeld();

    // Changed while the store is held, and their events then lost.
    write("fresh", "Subject: Fresh\n\nx\n");
    fs::remove(going);
    fs::rename(unread, root_ / "cur" / "unread:2,S");
    fs::rename(filed, root_ / ".Archive" / "cur" / filed.filename());
    platform::shell::InotifyReader* reader = maildir::watchReaderOf(*state);
    ASSERT_NE(reader, nullptr);
    alignas(inotify_event) char buffer[64 * 1024];
    while (::read(reader->fd(), buffer, sizeof buffer) > 0) {
        // Lost: read past the store.
    }
    inotify_event overflow{};
    overflow.wd = -1;
    overflow.mask = IN_Q_OVERFLOW;
    reader->inject(std::string(reinterpret_cast<const char*>(&overflow), sizeof overflow));
    sink.release();
    // Wakes the store; its event may come after the folders were read again,
    // and is then not reported twice.
    write("woken", "Subject: Woken\n\nx\n");
    sink.seenUntil("created /woken");
    write("last", "Subject: Last\n\nx\n");

    EXPECT_EQ(sink.seenUntil("created /last"), (std::vector<std::string>{
                                                   "created .Archive/filed",
                                                   "created /first",
                                                   "created /fresh",
                                                   "created /last",
                                                   "created /woken",
                                                   "deleted /filed",
                                                   "deleted /going",
                                                   "modified /unread",
                                               }));
    EXPECT_EQ(store->unadvise(connection), S_OK);
}

TEST(MaildirSettingsTest, ProfilesStoresAndProblemsAreRead) {
    std::vector<std::string> problems;
    auto profiles = maildir::parseProfileSettings(
        "# mail\nstray = 1\n[Work]\ndefault = yes\nstore Work mail = /m/work\n"
        "store Archive = /m/archive\naddress book = /m/c.vcf\nnonsense\n[Home]\nstore Home=/m/h\n"
        "colour = blue\n[]\n",
        &problems);
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0].name, "Work");
    EXPECT_TRUE(profiles[0].isDefault);
    ASSERT_EQ(profiles[0].stores.size(), 2u);
    EXPECT_EQ(profiles[0].stores[0].displayName, "Work mail");
    EXPECT_EQ(profiles[0].stores[1].root, "/m/archive");
    EXPECT_EQ(profiles[0].addressBook, "/m/c.vcf");
    EXPECT_FALSE(profiles[1].isDefault);
    EXPECT_EQ(profiles[1].stores[0].displayName, "Home");
    EXPECT_EQ(problems,
              (std::vector<std::string>{"line 2: a setting before the first profile heading",
                                        "line 8: expected \"key = value\"",
                                        "line 11: unknown setting \"colour\"",
                                        "line 12: a profile heading is \"[name]\""}));
}

// Paths as a person writes them in the settings: from the home folder or
// beside the settings file; anything else as it is.
TEST(MaildirSettingsTest, PathsFromTheHomeFolderOrBesideTheFileAreTakenAsMeant) {
    const vestrel::testing::ScopedVariable home("HOME", "/home/zoe");
    const fs::path folder = "/home/zoe/.config/orvane";
    const std::pair<const char*, fs::path> cases[] = {
        {"~", "/home/zoe"},
        {"~/", "/home/zoe"},
        {"~/Maildir", "/home/zoe/Maildir"},
        {"$HOME/Mail/Old", "/home/zoe/Mail/Old"},
        {"${HOME}/Mail", "/home/zoe/Mail"},
        {"Maildir", "/home/zoe/.config/orvane/Maildir"},
        {"../../Mail", "/home/zoe/.config/orvane/../../Mail"},
        {"/srv/mail/zoe", "/srv/mail/zoe"},
        // Not the home folder: another user's, or a longer variable's name.
        {"~ann/Maildir", "/home/zoe/.config/orvane/~ann/Maildir"},
        {"$HOMEDIR/Mail", "/home/zoe/.config/orvane/$HOMEDIR/Mail"},
    };
    for (const auto& [written, meant] : cases) {
        EXPECT_EQ(maildir::settingsPath(written, folder), meant) << written;
    }
    const auto profiles = maildir::parseProfileSettings(
        "[Mail]\nstore Mail = ~/Maildir\naddress book = cards.vcf\n", nullptr, folder);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].stores[0].root, "/home/zoe/Maildir");
    EXPECT_EQ(profiles[0].addressBook, "/home/zoe/.config/orvane/cards.vcf");
}

TEST(VCardTest, ContactsGetTheirNamesPreferredAddressFirstAndTheirOwnCard) {
    auto contacts = maildir::parseVCards(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\n  Maria\r\nEMAIL:anna@work.example\r\n"
        "EMAIL;TYPE=INTERNET,PREF:anna@home.example\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nN:Doe;John;;;\r\nitem1.EMAIL:mailto:john@example.com\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nFN:No Address\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nFN:Comma\\, Inc.\r\nEMAIL:info@comma.example\r\nEND:VCARD\r\n");
    ASSERT_EQ(contacts.size(), 3u);
    EXPECT_EQ(contacts[0].name, "Anna Maria");
    EXPECT_EQ(contacts[0].addresses,
              (std::vector<std::string>{"anna@home.example", "anna@work.example"}));
    EXPECT_EQ(contacts[1].name, "John Doe");
    EXPECT_EQ(contacts[1].addresses, std::vector<std::string>{"john@example.com"});
    EXPECT_EQ(contacts[2].name, "Comma, Inc.");
    // Each person's card is their own, its folded lines joined.
    EXPECT_EQ(contacts[0].card, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna Maria\r\n"
                                "EMAIL:anna@work.example\r\nEMAIL;TYPE=INTERNET,PREF:anna@home."
                                "example\r\nEND:VCARD\r\n");
    EXPECT_EQ(contacts[1].card, "BEGIN:VCARD\r\nN:Doe;John;;;\r\nitem1.EMAIL:mailto:john@"
                                "example.com\r\nEND:VCARD\r\n");
}

} // namespace
} // namespace orvane::platform::mapi::testing
