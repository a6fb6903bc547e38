#include "MimeMessage.h"

#include "HeaderScan.h"
#include "HtmlText.h"
#include "MendedStream.h"
#include "orvane/platform/mapi/IStream.h"
#include "orvane/platform/mapi/maildir/MessageEntryId.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <gmime/gmime.h>
#include <optional>

namespace orvane::platform::mapi::maildir {

namespace {

// Rows hold a body only when it is this short; longer ones are read
// through a stream, as a table would give them.
constexpr std::size_t kLongestTableBody = 255;
constexpr std::size_t kReadChunk = 64 * 1024;
// The name of an attached message that has neither a file name nor a
// subject.
constexpr const char* kUnnamedMessage = "Attached message";

GMimeParserOptions* parserOptions() {
    static GMimeParserOptions* options = [] {
        g_mime_init();
        GMimeParserOptions* made = g_mime_parser_options_new();
        // Raw 8-bit headers that are not UTF-8 are most often Windows Latin-1.
        static const char* kFallback[] = {"utf-8", "windows-1252", nullptr};
        g_mime_parser_options_set_fallback_charsets(made, kFallback);
        g_mime_parser_options_set_address_compliance_mode(made, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_rfc2047_compliance_mode(made, GMIME_RFC_COMPLIANCE_LOOSE);
        return made;
    }();
    return options;
}

std::string textOf(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

std::string decodedHeader(GMimeObject* object, const char* name) {
    const char* raw = g_mime_object_get_header(object, name);
    if (raw == nullptr) {
        return {};
    }
    char* decoded = g_mime_utils_header_decode_text(parserOptions(), raw);
    std::string out = textOf(decoded);
    g_free(decoded);
    return out;
}

struct Mailbox {
    std::string name;
    std::string address;
};

void collectMailboxes(InternetAddressList* list, std::vector<Mailbox>& out, int depth = 0) {
    if (list == nullptr || depth > 8) {
        return;
    }
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            collectMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)),
                             out, depth + 1);
            continue;
        }
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            out.push_back(
                {textOf(internet_address_get_name(address)),
                 textOf(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)))});
        }
    }
}

bool isType(GMimeObject* object, const char* type, const char* subtype) {
    GMimeContentType* contentType = g_mime_object_get_content_type(object);
    return contentType != nullptr && g_mime_content_type_is_type(contentType, type, subtype);
}

bool isAttachmentDisposition(GMimeObject* object) {
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
    return disposition != nullptr && g_mime_content_disposition_is_attachment(disposition);
}

// The message's Date header, when it has one that can be read.
std::optional<FILETIME> sentTime(GMimeMessage* message) {
    GDateTime* date = message != nullptr ? g_mime_message_get_date(message) : nullptr;
    if (date == nullptr) {
        return std::nullopt;
    }
    return fileTimeFromUnixSeconds(g_date_time_to_unix(date));
}

// A date parameter of the part's Content-Disposition (RFC 2183), when it
// holds one that can be read.
std::optional<FILETIME> dispositionDate(GMimeObject* object, const char* name) {
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
    const char* text = disposition != nullptr
                           ? g_mime_content_disposition_get_parameter(disposition, name)
                           : nullptr;
    GDateTime* date = text != nullptr ? g_mime_utils_header_decode_date(text) : nullptr;
    if (date == nullptr) {
        return std::nullopt;
    }
    const FILETIME time = fileTimeFromUnixSeconds(g_date_time_to_unix(date));
    g_date_time_unref(date);
    return time;
}

std::string mimeType(GMimeObject* object) {
    GMimeContentType* contentType = g_mime_object_get_content_type(object);
    if (contentType == nullptr) {
        return "application/octet-stream";
    }
    char* text = g_mime_content_type_get_mime_type(contentType);
    std::string out = textOf(text);
    g_free(text);
    return out;
}

// The decoded contents of a part, read in chunks from the message file.
GMimeStream* openDecoded(GMimePart* part) {
    GMimeDataWrapper* wrapper = g_mime_part_get_content(part);
    if (wrapper == nullptr) {
        return nullptr;
    }
    GMimeStream* raw = g_mime_data_wrapper_get_stream(wrapper);
    if (raw == nullptr) {
        return nullptr;
    }
    GMimeStream* window = g_mime_stream_substream(raw, raw->bound_start, raw->bound_end);
    GMimeStream* filtered = g_mime_stream_filter_new(window);
    g_object_unref(window);
    GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(wrapper);
    if (encoding == GMIME_CONTENT_ENCODING_BASE64 ||
        encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE ||
        encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
        GMimeFilter* decoder = g_mime_filter_basic_new(encoding, FALSE);
        g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered), decoder);
        g_object_unref(decoder);
    }
    return filtered;
}

long long decodedSize(GMimePart* part) {
    GMimeStream* stream = openDecoded(part);
    if (stream == nullptr) {
        return 0;
    }
    std::vector<char> chunk(kReadChunk);
    long long total = 0;
    for (;;) {
        ssize_t n = g_mime_stream_read(stream, chunk.data(), chunk.size());
        if (n <= 0) {
            break;
        }
        total += n;
    }
    g_object_unref(stream);
    return total;
}

long long writtenSize(GMimeObject* object) {
    GMimeStream* sink = g_mime_stream_null_new();
    ssize_t n = g_mime_object_write_to_stream(object, nullptr, sink);
    g_object_unref(sink);
    return n < 0 ? 0 : n;
}

std::string attachmentName(GMimeObject* object) {
    if (GMIME_IS_PART(object)) {
        return textOf(g_mime_part_get_filename(GMIME_PART(object)));
    }
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
    if (disposition != nullptr) {
        if (const char* name = g_mime_content_disposition_get_parameter(disposition, "filename")) {
            return name;
        }
    }
    GMimeContentType* contentType = g_mime_object_get_content_type(object);
    if (contentType != nullptr) {
        return textOf(g_mime_content_type_get_parameter(contentType, "name"));
    }
    return {};
}

// A message attached without a file name is named after its subject, as
// mail programs save one: "<subject>.eml".
std::string attachedMessageName(GMimeObject* object) {
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    std::string subject = inner != nullptr ? textOf(g_mime_message_get_subject(inner)) : "";
    // Control characters have no place in a name.
    for (char& c : subject) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    const std::size_t first = subject.find_first_not_of(' ');
    const std::size_t last = subject.find_last_not_of(' ');
    subject = first == std::string::npos ? std::string(kUnnamedMessage)
                                         : subject.substr(first, last - first + 1);
    return subject + ".eml";
}

LONG clampSize(long long size) {
    return static_cast<LONG>(std::min<long long>(size, 0x7FFFFFFF));
}

} // namespace

MimeMessage::MimeMessage(GMimeStream* stream, GMimeMessage* message,
                         std::shared_ptr<const MimeMessage> owner)
    : stream_(stream), message_(message), owner_(std::move(owner)) {
    if (message_ != nullptr) {
        collect(g_mime_message_get_mime_part(message_), false);
    }
}

MimeMessage::~MimeMessage() {
    if (owner_ == nullptr) {
        if (message_ != nullptr) {
            g_object_unref(message_);
        }
        if (stream_ != nullptr) {
            g_object_unref(stream_);
        }
    }
}

std::shared_ptr<MimeMessage> MimeMessage::fromFile(int fd) {
    GMimeParserOptions* options = parserOptions();
    GMimeStream* stream = mendedStream(fd);
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    g_mime_parser_set_persist_stream(parser, TRUE);
    GMimeMessage* message = g_mime_parser_construct_message(parser, options);
    g_object_unref(parser);
    auto made = std::shared_ptr<MimeMessage>(new MimeMessage(stream, message, nullptr));
    made->self_ = made;
    return made;
}

namespace {

// Where the first empty line of the text ends, looked for from from on;
// npos when there is none.
std::size_t blankLineEnd(const std::string& text, std::size_t from) {
    if (text.starts_with('\n')) {
        return 1;
    }
    if (text.starts_with("\r\n")) {
        return 2;
    }
    const std::size_t lf = text.find("\n\n", from);
    const std::size_t crlf = text.find("\n\r\n", from);
    if (lf == std::string::npos) {
        return crlf == std::string::npos ? crlf : crlf + 3;
    }
    return crlf == std::string::npos || lf < crlf ? lf + 2 : crlf + 3;
}

} // namespace

std::string MimeMessage::headedClass(int fd) {
    // The parser learns the message's type from its header block, which
    // ends at the first empty line, and is given no more of a block than
    // its bound: only that much is read and parsed.
    GMimeStream* stream = mendedStream(fd);
    std::string head;
    std::array<char, 4096> buffer{};
    std::size_t end = std::string::npos;
    while (end == std::string::npos && head.size() <= HeaderScan::kMaxBlock) {
        const gssize got = g_mime_stream_read(stream, buffer.data(), buffer.size());
        if (got <= 0) {
            break;
        }
        const std::size_t from = head.size() < 2 ? 0 : head.size() - 2;
        head.append(buffer.data(), static_cast<std::size_t>(got));
        end = blankLineEnd(head, from);
    }
    g_object_unref(stream);
    if (end != std::string::npos) {
        head.resize(end);
    }
    GMimeStream* block = g_mime_stream_mem_new_with_buffer(head.data(), head.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(block);
    GMimeMessage* message = g_mime_parser_construct_message(parser, parserOptions());
    g_object_unref(parser);
    g_object_unref(block);
    const bool report =
        message != nullptr && isType(g_mime_message_get_mime_part(message), "multipart", "report");
    if (message != nullptr) {
        g_object_unref(message);
    }
    return report ? kReportClass : kNoteClass;
}

std::shared_ptr<MimeMessage> MimeMessage::fromBytes(const std::string& bytes) {
    GMimeParserOptions* options = parserOptions();
    GMimeStream* stream = mendedStream(bytes);
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, options);
    g_object_unref(parser);
    auto made = std::shared_ptr<MimeMessage>(new MimeMessage(stream, message, nullptr));
    made->self_ = made;
    return made;
}

void MimeMessage::collect(GMimeObject* object, bool inAlternative) {
    if (object == nullptr) {
        return;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
        attachments_.push_back(object);
        return;
    }
    if (GMIME_IS_MULTIPART(object)) {
        bool alternative = isType(object, "multipart", "alternative");
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i) {
            collect(g_mime_multipart_get_part(multipart, i), alternative);
        }
        return;
    }
    if (!GMIME_IS_PART(object)) {
        return;
    }
    bool attached = isAttachmentDisposition(object) || !attachmentName(object).empty();
    if (!attached && body_ == nullptr && isType(object, "text", "plain")) {
        body_ = object;
        return;
    }
    if (!attached && htmlBody_ == nullptr && isType(object, "text", "html")) {
        htmlBody_ = object;
        return;
    }
    // Other alternatives of the body and inline text or report parts are
    // part of the message text, not attachments.
    bool textual = isType(object, "text", "*") || isType(object, "message", "delivery-status") ||
                   isType(object, "message", "disposition-notification");
    if (attached || (!inAlternative && !textual)) {
        attachments_.push_back(object);
    }
}

void MimeMessage::fillProperties(PropertyBag& bag, bool forTable) const {
    bag.set(PR_MESSAGE_CLASS_A, std::string(kNoteClass));
    bag.set(PR_HASATTACH, hasAttachments());
    if (message_ == nullptr) {
        bag.set(PR_BODY_A, std::string());
        return;
    }
    GMimeObject* top = GMIME_OBJECT(message_);
    if (const char* subject = g_mime_message_get_subject(message_)) {
        std::string prefix;
        std::string rest;
        splitSubject(subject, prefix, rest);
        bag.set(PR_SUBJECT_A, std::string(subject));
        bag.set(PR_SUBJECT_PREFIX_A, prefix);
        bag.set(PR_NORMALIZED_SUBJECT_A, rest);
        std::string topic = decodedHeader(top, "Thread-Topic");
        bag.set(PR_CONVERSATION_TOPIC_A, topic.empty() ? rest : topic);
    }
    std::vector<Mailbox> senders;
    collectMailboxes(g_mime_message_get_from(message_), senders);
    if (senders.empty()) {
        collectMailboxes(g_mime_message_get_sender(message_), senders);
    }
    if (!senders.empty()) {
        const Mailbox& sender = senders.front();
        bag.set(PR_SENDER_NAME_A, sender.name.empty() ? sender.address : sender.name);
        bag.set(PR_SENDER_ADDRTYPE_A, std::string("SMTP"));
        bag.set(PR_SENDER_EMAIL_ADDRESS_A, sender.address);
        bag.set(PR_SENDER_ENTRYID, oneOffEntryId(sender.name, sender.address));
    }
    if (const std::optional<FILETIME> sent = sentTime(message_)) {
        bag.set(PR_CLIENT_SUBMIT_TIME, *sent);
        bag.set(PR_MESSAGE_DELIVERY_TIME, *sent);
    }
    if (const char* id = g_mime_message_get_message_id(message_)) {
        bag.set(PR_INTERNET_MESSAGE_ID_A, std::string(id));
    }
    if (isType(g_mime_message_get_mime_part(message_), "multipart", "report")) {
        bag.set(PR_MESSAGE_CLASS_A, std::string(kReportClass));
    }
    const std::string& body = bodyText();
    if (forTable && body.size() > kLongestTableBody) {
        bag.setError(PR_BODY_A, MAPI_E_NOT_ENOUGH_MEMORY);
    } else {
        bag.set(PR_BODY_A, body);
    }
}

const std::string& MimeMessage::bodyText() const {
    std::call_once(bodyOnce_, [this] {
        GMimeObject* source = body_ != nullptr ? body_ : htmlBody_;
        if (source != nullptr && GMIME_IS_TEXT_PART(source)) {
            char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(source));
            bodyText_ = source == body_ ? textOf(text) : HtmlText::fromHtml(textOf(text));
            g_free(text);
        }
    });
    return bodyText_;
}

std::vector<PropertyBag> MimeMessage::recipients() const {
    std::vector<PropertyBag> rows;
    if (message_ == nullptr) {
        return rows;
    }
    const std::pair<GMimeAddressType, ULONG> kinds[] = {{GMIME_ADDRESS_TYPE_TO, MAPI_TO},
                                                        {GMIME_ADDRESS_TYPE_CC, MAPI_CC},
                                                        {GMIME_ADDRESS_TYPE_BCC, MAPI_BCC}};
    for (const auto& [type, recipientType] : kinds) {
        std::vector<Mailbox> mailboxes;
        collectMailboxes(g_mime_message_get_addresses(message_, type), mailboxes);
        for (const Mailbox& mailbox : mailboxes) {
            PropertyBag row;
            row.set(PR_DISPLAY_NAME_A, mailbox.name.empty() ? mailbox.address : mailbox.name)
                .set(PR_ADDRTYPE_A, std::string("SMTP"))
                .set(PR_EMAIL_ADDRESS_A, mailbox.address)
                .set(PR_SMTP_ADDRESS_A, mailbox.address)
                .set(PR_ENTRYID, oneOffEntryId(mailbox.name, mailbox.address))
                .set(PR_RECIPIENT_TYPE, static_cast<LONG>(recipientType))
                .set(PR_OBJECT_TYPE, LONG{MAPI_MAILUSER});
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::vector<PropertyBag> MimeMessage::attachmentRows(const FILETIME& delivered) const {
    std::vector<PropertyBag> rows;
    // An attachment is as old as the message that brought it, unless it
    // says otherwise itself.
    const FILETIME sent = sentTime(message_).value_or(delivered);
    for (std::size_t i = 0; i < attachments_.size(); ++i) {
        GMimeObject* object = attachments_[i];
        const std::optional<FILETIME> created = dispositionDate(object, "creation-date");
        const std::optional<FILETIME> modified = dispositionDate(object, "modification-date");
        bool embedded = GMIME_IS_MESSAGE_PART(object);
        std::string name = attachmentName(object);
        if (embedded && name.empty()) {
            name = attachedMessageName(object);
        }
        PropertyBag row;
        row.set(PR_ATTACH_NUM, static_cast<LONG>(i))
            .set(PR_RECORD_KEY, Bytes{'A', static_cast<BYTE>(i >> 8), static_cast<BYTE>(i)})
            .set(PR_ATTACH_METHOD,
                 static_cast<LONG>(embedded ? ATTACH_EMBEDDED_MSG : ATTACH_BY_VALUE))
            .set(PR_ATTACH_MIME_TAG_A, mimeType(object))
            .set(PR_CREATION_TIME, created.value_or(modified.value_or(sent)))
            .set(PR_LAST_MODIFICATION_TIME, modified.value_or(created.value_or(sent)))
            .set(PR_OBJECT_TYPE, LONG{MAPI_ATTACH});
        if (!name.empty()) {
            row.set(PR_DISPLAY_NAME_A, name)
                .set(PR_ATTACH_LONG_FILENAME_A, name)
                .set(PR_ATTACH_FILENAME_A, name);
        }
        long long size = embedded ? writtenSize(object) : decodedSize(GMIME_PART(object));
        row.set(PR_ATTACH_SIZE, clampSize(size));
        rows.push_back(std::move(row));
    }
    return rows;
}

HRESULT MimeMessage::openAttachmentData(ULONG number, IStream** stream) const {
    if (number >= attachments_.size()) {
        return MAPI_E_NOT_FOUND;
    }
    GMimeObject* object = attachments_[number];
    if (!GMIME_IS_PART(object)) {
        return MAPI_E_NOT_FOUND;
    }
    long long size = decodedSize(GMIME_PART(object));
    GMimeStream* decoded = openDecoded(GMIME_PART(object));
    if (decoded == nullptr) {
        return MAPI_E_NOT_FOUND;
    }
    // The stream keeps the message, and so the open file, alive.
    auto keep = self_.lock();
    auto holder = std::shared_ptr<GMimeStream>(decoded, [](GMimeStream* s) { g_object_unref(s); });
    *stream = engine::newSourceStream(
        [keep, holder](char* buffer, std::size_t size) -> long {
            ssize_t n = g_mime_stream_read(holder.get(), buffer, size);
            return n < 0 ? -1 : static_cast<long>(n);
        },
        static_cast<ULONGLONG>(size));
    return S_OK;
}

HRESULT MimeMessage::embeddedMessage(ULONG number, std::shared_ptr<MimeMessage>& out) const {
    if (number >= attachments_.size() || !GMIME_IS_MESSAGE_PART(attachments_[number])) {
        return MAPI_E_NOT_FOUND;
    }
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(attachments_[number]));
    if (inner == nullptr) {
        return MAPI_E_NOT_FOUND;
    }
    auto keep = self_.lock();
    out = std::shared_ptr<MimeMessage>(new MimeMessage(nullptr, inner, keep));
    out->self_ = out;
    return S_OK;
}

Bytes oneOffEntryId(const std::string& name, const std::string& address) {
    Bytes id{'O', 'R', 'V', '1', 'U'};
    id.insert(id.end(), name.begin(), name.end());
    id.push_back(0);
    id.insert(id.end(), address.begin(), address.end());
    return id;
}

bool parseOneOffEntryId(const Bytes& entryId, std::string& name, std::string& address) {
    static constexpr BYTE kPrefix[] = {'O', 'R', 'V', '1', 'U'};
    if (entryId.size() < sizeof(kPrefix) + 1 ||
        !std::equal(std::begin(kPrefix), std::end(kPrefix), entryId.begin())) {
        return false;
    }
    auto rest = entryId.begin() + sizeof(kPrefix);
    auto zero = std::find(rest, entryId.end(), BYTE{0});
    if (zero == entryId.end()) {
        return false;
    }
    name.assign(rest, zero);
    address.assign(zero + 1, entryId.end());
    return true;
}

} // namespace orvane::platform::mapi::maildir
