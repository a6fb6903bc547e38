#pragma once

#include "Engine.h"
#include "orvane/platform/mapi/IStream.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// GMime's own spellings of its types, declared here to keep its headers out
// of ours.
// NOLINTBEGIN(bugprone-reserved-identifier)
typedef struct _GMimeMessage GMimeMessage;
typedef struct _GMimeObject GMimeObject;
typedef struct _GMimeStream GMimeStream;
// NOLINTEND(bugprone-reserved-identifier)

namespace orvane::platform::mapi::maildir {

// The classes a message is given: a report's, or else a note's.
inline constexpr const char* kNoteClass = "IPM.Note";
inline constexpr const char* kReportClass = "REPORT.IPM.Note.NDR";

// One message parsed with GMime: its headers and text body as properties,
// its recipients and its attachments. The file stays open while the
// message lives, so attachment contents are decoded from it on demand and
// never held whole.
class MimeMessage {
public:
    // Parses the open file (the message takes the descriptor). Bytes that
    // hold no message at all still give a message, without headers.
    static std::shared_ptr<MimeMessage> fromFile(int fd);
    static std::shared_ptr<MimeMessage> fromBytes(const std::string& bytes);
    // The open file's message class, as fillProperties gives it, read from
    // the message's own header block alone (the descriptor is taken).
    static std::string headedClass(int fd);
    ~MimeMessage();
    MimeMessage(const MimeMessage&) = delete;
    MimeMessage& operator=(const MimeMessage&) = delete;

    // Subject, sender, times, body and class. For a table row the body is
    // given only when it fits one (else it is PT_ERROR, as in a table).
    void fillProperties(PropertyBag& bag, bool forTable) const;
    bool hasAttachments() const { return !attachments_.empty(); }
    std::vector<PropertyBag> recipients() const;
    // One row per attachment with its decoded size and its times: its own
    // where it names them, else the message's Date, else `delivered`.
    std::vector<PropertyBag> attachmentRows(const FILETIME& delivered) const;
    HRESULT openAttachmentData(ULONG number, IStream** stream) const;
    HRESULT embeddedMessage(ULONG number, std::shared_ptr<MimeMessage>& out) const;

private:
    MimeMessage(GMimeStream* stream, GMimeMessage* message,
                std::shared_ptr<const MimeMessage> owner);
    void collect(GMimeObject* object, bool inAlternative);
    // The text body, read from the file, decoded and converted the first
    // time it is asked for: a crawl asks for it as a row, again as the
    // opened message's properties, and again as its stream.
    const std::string& bodyText() const;

    GMimeStream* stream_ = nullptr;
    GMimeMessage* message_ = nullptr;
    // An embedded message keeps the message it came from alive.
    std::shared_ptr<const MimeMessage> owner_;
    std::weak_ptr<const MimeMessage> self_;
    GMimeObject* body_ = nullptr;
    // The body of a message without a text/plain one.
    GMimeObject* htmlBody_ = nullptr;
    std::vector<GMimeObject*> attachments_;
    mutable std::once_flag bodyOnce_;
    mutable std::string bodyText_;
};

// The one-off entry identifier of an address met in a message, and back.
Bytes oneOffEntryId(const std::string& name, const std::string& address);
bool parseOneOffEntryId(const Bytes& entryId, std::string& name, std::string& address);

} // namespace orvane::platform::mapi::maildir
