#include "SampleMail.h"

#include "MapiTestSupport.h"
#include "orvane/platform/mapi/maildir/MaildirProvider.h"
#include "orvane/platform/mapi/memory/MemoryProvider.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <stdexcept>
#include <sys/stat.h>

namespace orvane::platform::mapi::testing {

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kFolders = {"Inbox", "Projects", "Projects/Orvane", "Sent", "Trash"};

std::string base64(const std::string& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t line = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (i + 2 < bytes.size()) {
            n |= static_cast<unsigned char>(bytes[i + 2]);
        }
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
        if (++line == 19) {
            out += "\n";
            line = 0;
        }
    }
    return out + "\n";
}

std::string rfcDate(std::int64_t seconds) {
    std::time_t time = seconds;
    std::tm utc{};
    gmtime_r(&time, &utc);
    char buffer[64];
    std::strftime(buffer, sizeof(buffer), "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return buffer;
}

std::string addressList(const std::vector<Address>& list) {
    std::string out;
    for (const Address& a : list) {
        out += (out.empty() ? "" : ", ") + a.name + " <" + a.address + ">";
    }
    return out;
}

// Maildir++ folder of a path of display names: "Projects/Orvane" -> ".Projects.Orvane".
std::string dirOf(const std::string& path) {
    if (path == "Inbox") {
        return "";
    }
    std::string dir = "." + path;
    std::replace(dir.begin(), dir.end(), '/', '.');
    return dir;
}

class MemoryFixture : public MailFixture {
public:
    MemoryFixture() : provider_(std::make_shared<memory::MemoryProvider>()) {
        auto& work = provider_->addProfile("Work", true);
        provider_->addProfile("Home");
        store_ = &work.addStore("Work Mail");
        auto& top = store_->topOfStore();
        folders_["Inbox"] = &top.addFolder("Inbox");
        folders_["Projects"] = &top.addFolder("Projects");
        folders_["Projects/Orvane"] = &folders_["Projects"]->addFolder("Orvane");
        folders_["Sent"] = &top.addFolder("Sent");
        folders_["Trash"] = &top.addFolder("Trash");
        store_->setReceiveFolder(*folders_["Inbox"]);
        store_->setSentItems(*folders_["Sent"]);
        store_->setWastebasket(*folders_["Trash"]);
        auto& book = provider_->addressBook();
        auto& contacts = book.addContainer(book.root(), "Contacts", DT_NOT_SPECIFIC);
        book.addUser(contacts, "Alice Example", "alice@example.com", {"SMTP:alice@example.com"},
                     "Alice Example (alice@example.com)");
        for (const SampleMessage& message : sampleMessages()) {
            add(*folders_[message.folder], message);
        }
    }

    std::shared_ptr<Provider> provider() override { return provider_; }
    std::string name() const override { return "memory"; }

    void deliver(const std::string& folder, const SampleMessage& message) override {
        auto& added = add(*folders_[folder], message);
        store_->notify(fnevObjectCreated, MAPI_MESSAGE, added.entryId(),
                       folders_[folder]->entryId());
    }

    void remove(const std::string& folder, const std::string& subject) override {
        Bytes id = idOf(folder, subject);
        folders_[folder]->removeMessage(id);
        store_->notify(fnevObjectDeleted, MAPI_MESSAGE, id, folders_[folder]->entryId());
    }

    void move(const std::string& subject, const std::string& from, const std::string& to) override {
        Bytes oldId = idOf(from, subject);
        memory::MemoryMessage copy;
        for (const auto& m : folders_[from]->messages()) {
            if (m->entryId() == oldId) {
                copy = *m;
            }
        }
        folders_[from]->removeMessage(oldId);
        auto& moved = folders_[to]->addMessage(subject);
        Bytes newId = moved.entryId();
        moved = copy;
        moved.props().set(PR_ENTRYID, newId).set(PR_PARENT_ENTRYID, folders_[to]->entryId());
        store_->notify(fnevObjectMoved, MAPI_MESSAGE, newId, folders_[to]->entryId(), oldId,
                       folders_[from]->entryId());
    }

private:
    Bytes idOf(const std::string& folder, const std::string& subject) {
        for (const auto& m : folders_[folder]->messages()) {
            if (m->props().text(PR_SUBJECT_A) == subject) {
                return m->entryId();
            }
        }
        throw std::runtime_error("no message " + subject);
    }

    memory::MemoryMessage& add(memory::MemoryFolder& folder, const SampleMessage& sample) {
        auto& message = folder.addMessage(sample.subject, sample.date);
        message.setSender(sample.from.name, "SMTP", sample.from.address,
                          Bytes{'S', static_cast<BYTE>(sample.from.address.size())});
        for (const Address& to : sample.to) {
            message.addRecipient(to.name, "SMTP", to.address, Bytes{'R'}, to.address);
        }
        for (const Address& cc : sample.cc) {
            message.addRecipient(cc.name, "SMTP", cc.address, Bytes{'R'}, cc.address)
                .set(PR_RECIPIENT_TYPE, LONG{MAPI_CC});
        }
        std::string prefix = sample.subject.rfind("RE: ", 0) == 0 ? "RE: " : "";
        message.props()
            .set(PR_BODY_A, sample.body)
            .set(PR_MESSAGE_FLAGS, static_cast<LONG>(sample.read ? MSGFLAG_READ : 0))
            .set(PR_SUBJECT_PREFIX_A, prefix)
            .set(PR_NORMALIZED_SUBJECT_A, sample.subject.substr(prefix.size()))
            .set(PR_CONVERSATION_TOPIC_A, sample.subject.substr(prefix.size()));
        if (!sample.attachmentName.empty()) {
            message.addAttachment(sample.attachmentName, sample.attachmentData);
        }
        if (!sample.embeddedSubject.empty()) {
            message.addEmbeddedMessage("").props().set(PR_SUBJECT_A, sample.embeddedSubject);
        }
        return message;
    }

    std::shared_ptr<memory::MemoryProvider> provider_;
    memory::MemoryStore* store_ = nullptr;
    std::map<std::string, memory::MemoryFolder*> folders_;
};

class MaildirFixture : public MailFixture {
public:
    explicit MaildirFixture(const fs::path& folder) : root_(folder / "Maildir") {
        for (const std::string& path : kFolders) {
            makeMaildirFolder(root_, dirOf(path));
        }
        int n = 0;
        for (const SampleMessage& message : sampleMessages()) {
            write(message, "sample" + std::to_string(++n));
        }
        std::ofstream(folder / "contacts.vcf") << "BEGIN:VCARD\r\nVERSION:3.0\r\n"
                                                  "FN:Alice Example\r\n"
                                                  "EMAIL;TYPE=INTERNET:alice@example.com\r\n"
                                                  "END:VCARD\r\n";
        std::ofstream(folder / "profiles.conf")
            << "[Work]\ndefault = yes\nstore Work Mail = " << root_.string()
            << "\naddress book = " << (folder / "contacts.vcf").string() << "\n\n[Home]\n";
        provider_ = maildir::MaildirProvider::fromFile(folder / "profiles.conf");
    }

    std::shared_ptr<Provider> provider() override { return provider_; }
    std::string name() const override { return "maildir"; }

    void deliver(const std::string& folder, const SampleMessage& message) override {
        SampleMessage copy = message;
        copy.folder = folder;
        write(copy, "delivered" + std::to_string(++delivered_));
    }

    void remove(const std::string& folder, const std::string& subject) override {
        fs::remove(files_.at({folder, subject}));
    }

    void move(const std::string& subject, const std::string& from, const std::string& to) override {
        fs::path file = files_.at({from, subject});
        fs::path target = root_ / dirOf(to) / "cur" / file.filename();
        fs::rename(file, target);
        files_[{to, subject}] = target;
    }

private:
    void write(const SampleMessage& message, const std::string& unique) {
        files_[{message.folder, message.subject}] =
            deliverFile(root_ / dirOf(message.folder), unique, messageText(message), message.read,
                        message.date);
    }

    fs::path root_;
    std::shared_ptr<Provider> provider_;
    std::map<std::pair<std::string, std::string>, fs::path> files_;
    int delivered_ = 0;
};

} // namespace

std::string longBody() {
    std::string body;
    while (body.size() < 600) {
        body += "The budget for 2002 grows by a tenth in every department.\n";
    }
    return body;
}

std::string attachmentBytes() {
    std::string bytes;
    for (int i = 0; i < 5000; ++i) {
        bytes.push_back(static_cast<char>(i * 7 % 256));
    }
    return bytes;
}

std::vector<SampleMessage> sampleMessages() {
    const Address alice{"Alice Example", "alice@example.com"};
    const Address bob{"Bob Builder", "bob@example.com"};
    const Address carol{"Carol Singer", "carol@example.com"};
    return {
        {"Inbox",
         "Plans",
         alice,
         {bob},
         {carol},
         1704189600,
         true,
         "See you at ten.\n",
         "",
         "",
         ""},
        {"Inbox",
         "RE: Budget 2002",
         bob,
         {alice},
         {},
         1704276000,
         false,
         longBody(),
         "report.pdf",
         attachmentBytes(),
         ""},
        {"Inbox",
         "Forward",
         carol,
         {alice},
         {},
         1704362400,
         false,
         "Have a look.\n",
         "",
         "",
         "Notes"},
        {"Sent", "Sent one", alice, {bob}, {}, 1704100000, true, "Sent text.\n", "", "", ""},
        {"Trash", "Thrown away", bob, {alice}, {}, 1704000000, true, "Old.\n", "", "", ""},
        {"Projects/Orvane",
         "Design",
         carol,
         {alice, bob},
         {},
         1704400000,
         false,
         "Layers.\n",
         "",
         "",
         ""},
    };
}

std::string messageText(const SampleMessage& m) {
    std::string text = "From: " + m.from.name + " <" + m.from.address + ">\n";
    text += "To: " + addressList(m.to) + "\n";
    if (!m.cc.empty()) {
        text += "Cc: " + addressList(m.cc) + "\n";
    }
    text += "Subject: " + m.subject + "\nDate: " + rfcDate(m.date) + "\n";
    text += "Message-ID: <" + std::to_string(m.date) + "@example.com>\nMIME-Version: 1.0\n";
    std::string textPart = "Content-Type: text/plain; charset=utf-8\n"
                           "Content-Transfer-Encoding: 8bit\n\n" +
                           m.body;
    if (m.attachmentName.empty() && m.embeddedSubject.empty()) {
        return text + textPart;
    }
    text += "Content-Type: multipart/mixed; boundary=\"==part==\"\n\n--==part==\n" + textPart +
            "\n--==part==\n";
    if (!m.attachmentName.empty()) {
        text += "Content-Type: application/pdf\nContent-Transfer-Encoding: base64\n"
                "Content-Disposition: attachment; filename=\"" +
                m.attachmentName + "\"\n\n" + base64(m.attachmentData);
    } else {
        text += "Content-Type: message/rfc822\n\nFrom: " + m.from.address +
                "\nSubject: " + m.embeddedSubject + "\n\nInner text.\n";
    }
    return text + "--==part==--\n";
}

fs::path makeMaildirFolder(const fs::path& root, const std::string& dir) {
    fs::path folder = dir.empty() ? root : root / dir;
    for (const char* sub : {"tmp", "new", "cur"}) {
        fs::create_directories(folder / sub);
    }
    return folder;
}

fs::path deliverFile(const fs::path& folder, const std::string& unique, const std::string& text,
                     bool read, std::int64_t date) {
    fs::path temporary = folder / "tmp" / unique;
    std::ofstream(temporary, std::ios::binary) << text;
    timespec times[2] = {{date, 0}, {date, 0}};
    ::utimensat(AT_FDCWD, temporary.c_str(), times, 0);
    fs::path target = read ? folder / "cur" / (unique + ":2,S") : folder / "new" / unique;
    fs::rename(temporary, target);
    return target;
}

std::unique_ptr<MailFixture> makeMemoryFixture() {
    return std::make_unique<MemoryFixture>();
}

std::unique_ptr<MailFixture> makeMaildirFixture(const fs::path& folder) {
    return std::make_unique<MaildirFixture>(folder);
}

} // namespace orvane::platform::mapi::testing
