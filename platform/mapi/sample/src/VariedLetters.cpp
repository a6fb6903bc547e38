#include "orvane/platform/mapi/sample/VariedLetters.h"

#include "orvane/platform/mapi/sample/LargeMailbox.h"
#include "orvane/platform/mapi/sample/MaildirGenerator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <span>
#include <string_view>
#include <utility>

namespace orvane::platform::mapi {

namespace {

using Words = std::span<const char* const>;

// Names as people of each script write them. The Latin ones without accents
// also make the address.
constexpr std::array<const char*, 20> kPlainFirst{
    "Anna", "Lukas", "Sophie", "Jonas", "Mary", "Paul",  "Emma",  "Felix", "Clara",  "Noah",
    "Hugo", "Laura", "Peter",  "Grace", "Omar", "Julia", "David", "Nina",  "Thomas", "Sarah"};
constexpr std::array<const char*, 20> kPlainLast{
    "Smith",  "Johnson", "Miller", "Brown",    "Wilson",   "Taylor",      "Clark",
    "Walker", "Young",   "King",   "Wright",   "Scott",    "Green",       "Baker",
    "Adams",  "Nelson",  "Hill",   "Campbell", "Mitchell", "Van der Berg"};
constexpr std::array<const char*, 16> kAccentedFirst{
    "Léa",   "Zoë",  "Søren", "Małgorzata", "József", "Ángel",  "Çağla", "François",
    "Björn", "Inês", "Jiří",  "Łukasz",     "Zoltán", "Mónica", "Håkon", "Renée"};
constexpr std::array<const char*, 16> kAccentedLast{
    "Müller", "Dubois",    "García", "Kowalski", "Novák",     "Yılmaz", "Lindqvist", "Fernández",
    "Øster",  "Gonçalves", "Weiß",   "Šimková",  "Nagy-Tóth", "Ruiz",   "Straße",    "Lefèvre"};
constexpr std::array<const char*, 10> kCyrillicFirst{"Анна",    "Иван",   "Ольга",   "Дмитрий",
                                                     "Елена",   "Сергей", "Наталья", "Алексей",
                                                     "Татьяна", "Михаил"};
constexpr std::array<const char*, 10> kCyrillicLast{"Иванов",  "Петрова",  "Смирнов", "Кузнецова",
                                                    "Попов",   "Соколова", "Лебедев", "Новикова",
                                                    "Морозов", "Волкова"};
constexpr std::array<const char*, 6> kGreekFirst{"Γιώργος", "Μαρία",  "Νίκος",
                                                 "Ελένη",   "Κώστας", "Σοφία"};
constexpr std::array<const char*, 6> kGreekLast{"Παπαδόπουλος", "Γεωργίου", "Οικονόμου",
                                                "Δημητρίου",    "Νικολάου", "Ιωάννου"};
// Family name first, no space between, as written in Chinese.
constexpr std::array<const char*, 8> kChineseFamily{"王", "李", "张", "刘", "陈", "杨", "黄", "赵"};
constexpr std::array<const char*, 8> kChineseGiven{"伟", "芳", "娜", "秀英",
                                                   "敏", "静", "丽", "强"};
constexpr std::array<const char*, 6> kJapaneseFamily{"佐藤", "鈴木", "高橋",
                                                     "田中", "伊藤", "渡辺"};
constexpr std::array<const char*, 6> kJapaneseGiven{"健", "花子", "翔", "美咲", "大輔", "陽菜"};
constexpr std::array<const char*, 5> kKoreanFamily{"김", "이", "박", "최", "정"};
constexpr std::array<const char*, 5> kKoreanGiven{"민준", "서연", "지훈", "하은", "도윤"};
constexpr std::array<const char*, 6> kArabicFirst{"محمد", "فاطمة", "أحمد", "ليلى", "يوسف", "مريم"};
constexpr std::array<const char*, 6> kArabicLast{"الهاشمي", "العلي",  "حداد",
                                                 "منصور",   "الخطيب", "سالم"};

enum class Script { Plain, Accented, Cyrillic, Greek, Chinese, Japanese, Korean, Arabic };

constexpr std::array<const char*, 8> kDomains{"example.com", "post.example.de", "mail.example.ru",
                                              "example.gr",  "example.cn",      "example.jp",
                                              "example.kr",  "example.sa"};

// Words of subjects and bodies; most mail is English, some in the others.
constexpr std::array<const char*, 24> kEnglish{
    "budget", "plan",     "review",   "meeting",  "draft",    "quarterly", "report",  "invoice",
    "travel", "schedule", "update",   "question", "proposal", "contract",  "release", "notes",
    "lunch",  "project",  "deadline", "feedback", "the",      "for",       "and",     "next week"};
constexpr std::array<const char*, 10> kGerman{
    "Besprechung", "Rechnung", "Entwurf",   "Grüße",   "Übersicht",
    "Termin",      "Änderung", "Protokoll", "für die", "nächste Woche"};
constexpr std::array<const char*, 8> kFrench{"réunion", "facture", "brouillon", "congés",
                                             "résumé",  "équipe",  "pour la",   "prochaine"};
constexpr std::array<const char*, 8> kRussian{"встреча", "отчёт", "счёт", "проект",
                                              "вопрос",  "план",  "на",   "неделе"};
constexpr std::array<const char*, 5> kGreek{"συνάντηση", "αναφορά", "σχέδιο", "προϋπολογισμός",
                                            "για"};
constexpr std::array<const char*, 6> kChinese{"会议", "报告", "预算", "项目", "计划", "下周"};
constexpr std::array<const char*, 5> kJapanese{"会議", "見積もり", "報告書", "予定", "について"};
constexpr std::array<const char*, 4> kKorean{"회의", "보고서", "일정", "안내"};
constexpr std::array<const char*, 4> kArabic{"اجتماع", "تقرير", "ميزانية", "مشروع"};

constexpr std::array<const char*, 7> kReplyPrefixes{
    "Re: ", "RE: ", "Re: ", "AW: ", "Re: Re: ", "Fwd: ", "SV: "};

struct AttachmentKind {
    const char* type;
    const char* name;
};
constexpr std::array<AttachmentKind, 7> kAttachments{{
    {"application/pdf", "Report %.pdf"},
    {"image/jpeg", "IMG_%.jpg"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "Protokoll_%.docx"},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "Budget %.xlsx"},
    {"application/zip", "files-%.zip"},
    {"image/png", "screenshot %.png"},
    {"application/pdf", "Отчёт %.pdf"},
}};

std::uint32_t mix(std::uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    return value ^ (value >> 16);
}

template <std::size_t N>
const char* pick(const std::array<const char*, N>& words, std::uint32_t value) {
    return words[value % N];
}

Script scriptOf(int sender) {
    const std::uint32_t share = mix(static_cast<std::uint32_t>(sender)) % 100;
    constexpr std::array<std::pair<std::uint32_t, Script>, 7> kShares{{{40, Script::Plain},
                                                                       {58, Script::Accented},
                                                                       {70, Script::Cyrillic},
                                                                       {76, Script::Greek},
                                                                       {84, Script::Chinese},
                                                                       {90, Script::Japanese},
                                                                       {95, Script::Korean}}};
    for (const auto& [below, script] : kShares) {
        if (share < below) {
            return script;
        }
    }
    return Script::Arabic;
}

// The sender's name as they write it, or empty for a sender who gives none.
std::string nameOf(int sender) {
    const std::uint32_t h = mix(static_cast<std::uint32_t>(sender) * 2654435761U);
    if (sender % 17 == 0) {
        return {};
    }
    const std::uint32_t f = h >> 4;
    const std::uint32_t l = h >> 12;
    switch (scriptOf(sender)) {
    case Script::Plain:
        return sender % 11 == 0 ? std::string(pick(kPlainLast, l)) + ", " + pick(kPlainFirst, f)
                                : std::string(pick(kPlainFirst, f)) + " " + pick(kPlainLast, l);
    case Script::Accented:
        return std::string(pick(kAccentedFirst, f)) + " " + pick(kAccentedLast, l);
    case Script::Cyrillic:
        return std::string(pick(kCyrillicFirst, f)) + " " + pick(kCyrillicLast, l);
    case Script::Greek:
        return std::string(pick(kGreekFirst, f)) + " " + pick(kGreekLast, l);
    case Script::Chinese:
        return std::string(pick(kChineseFamily, l)) + pick(kChineseGiven, f);
    case Script::Japanese:
        return std::string(pick(kJapaneseFamily, l)) + " " + pick(kJapaneseGiven, f);
    case Script::Korean:
        return std::string(pick(kKoreanFamily, l)) + pick(kKoreanGiven, f);
    case Script::Arabic:
        return std::string(pick(kArabicFirst, f)) + " " + pick(kArabicLast, l);
    }
    return {};
}

bool ascii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const auto n = (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16) |
                       (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    if (i < bytes.size()) {
        auto n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) {
            n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        }
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A header value as mail programs write it: ASCII as it is, anything else
// in encoded words of whole characters, each short enough for its line.
std::string headerText(const std::string& text) {
    if (ascii(text)) {
        return text;
    }
    constexpr std::size_t kWordBytes = 45;
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.size(), start + kWordBytes);
        // Back to the start of a character.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
        if (!out.empty()) {
            out += "\n ";
        }
        out += "=?UTF-8?B?" + base64(std::string_view(text).substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

Words wordsOf(std::uint32_t share) {
    if (share < 60) {
        return kEnglish;
    }
    constexpr std::array<std::pair<std::uint32_t, Words>, 7> kShares{{{72, kGerman},
                                                                      {80, kFrench},
                                                                      {88, kRussian},
                                                                      {91, kGreek},
                                                                      {95, kChinese},
                                                                      {97, kJapanese},
                                                                      {98, kKorean}}};
    for (const auto& [below, words] : kShares) {
        if (share < below) {
            return words;
        }
    }
    return kArabic;
}

std::string percentEncoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 && byte < 0x80) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

} // namespace

VariedLetters::VariedLetters(int senders) : senders_(senders) {}

std::string VariedLetters::senderAddress(int sender) const {
    if (sender == 0) {
        return kLargeMailboxBusiest;
    }
    // The first keeps the address the benchmarks ask a short legend of.
    if (sender == 1) {
        return "person1@large.example";
    }
    const Script script = scriptOf(sender);
    std::string local;
    if (script == Script::Plain) {
        const std::uint32_t h = mix(static_cast<std::uint32_t>(sender) * 2654435761U);
        local = std::string(pick(kPlainFirst, h >> 4)) + "." + pick(kPlainLast, h >> 12);
        std::transform(local.begin(), local.end(), local.begin(), [](char c) {
            return c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        });
        local += std::to_string(sender);
    } else {
        local = "u" + std::to_string(sender);
    }
    return local + "@" + kDomains[static_cast<std::size_t>(script)];
}

std::string VariedLetters::mailbox(int sender) const {
    const std::string name = nameOf(sender);
    if (name.empty()) {
        return senderAddress(sender);
    }
    const std::string shown =
        ascii(name) ? (name.find(',') != std::string::npos ? "\"" + name + "\"" : name)
                    : headerText(name);
    return shown + " <" + senderAddress(sender) + ">";
}

std::string VariedLetters::subject(std::mt19937& random) {
    const Words words = wordsOf(random() % 100);
    const std::uint32_t length = random() % 100;
    const std::size_t count = length < 25   ? 1 + random() % 2
                              : length < 75 ? 3 + random() % 5
                              : length < 95 ? 8 + random() % 7
                                            : 15 + random() % 16;
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (!text.empty() && words.data() != kChinese.data() && words.data() != kJapanese.data()) {
            text += ' ';
        }
        text += words[random() % words.size()];
    }
    if (random() % 4 == 0) {
        text += " #" + std::to_string(random() % 10000);
    }
    // Capitalised as people type it.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

std::string VariedLetters::body(std::mt19937& random, int lines, const std::string& quoted) {
    const Words words = wordsOf(random() % 100);
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const std::uint32_t count = 2 + random() % 13;
        for (std::uint32_t w = 0; w < count; ++w) {
            text += (w % 3 == 2 ? kEnglish[random() % kEnglish.size()]
                                : words[random() % words.size()]);
            text += ' ';
        }
        text += random() % 9 == 0 ? "\n\n" : "\n";
    }
    return text + quoted;
}

std::string VariedLetters::text(const Letter& letter, std::mt19937& random) {
    const std::string id = std::to_string(letter.number) + ".varied@large.example";
    std::string subjectText;
    std::string threadHeaders;
    std::string quoted;
    const bool reply = !threads_.empty() && random() % 100 < (letter.received ? 35U : 50U);
    if (reply) {
        Thread& thread = threads_[random() % threads_.size()];
        subjectText = kReplyPrefixes[random() % kReplyPrefixes.size()] + thread.subject;
        const std::size_t last = thread.references.rfind('<');
        threadHeaders = "In-Reply-To: " + thread.references.substr(last) +
                        "\nReferences: " + thread.references + "\n";
        // The thread's last few messages are what a reply names.
        thread.references += " <" + id + ">";
        std::size_t cut = 0;
        while (std::count(thread.references.begin() + static_cast<std::ptrdiff_t>(cut),
                          thread.references.end(), '<') > 6) {
            cut = thread.references.find('<', cut + 1);
        }
        thread.references.erase(0, cut);
        const int quotedLines = 2 + static_cast<int>(random() % 20);
        quoted = "\nOn " + mailDate(letter.when - 3600) + ", someone wrote:\n";
        for (int i = 0; i < quotedLines; ++i) {
            quoted += "> " + std::string(kEnglish[random() % kEnglish.size()]) + " " +
                      kEnglish[random() % kEnglish.size()] + "\n";
        }
    } else {
        subjectText = subject(random);
        constexpr std::size_t kThreads = 3000;
        Thread started{subjectText, "<" + id + ">"};
        if (threads_.size() < kThreads) {
            threads_.push_back(std::move(started));
        } else {
            threads_[nextThread_] = std::move(started);
            nextThread_ = (nextThread_ + 1) % kThreads;
        }
    }
    std::string text = "From: " + letter.from + "\nTo: " + letter.to + "\n";
    if (random() % 5 == 0) {
        std::string copies;
        for (std::uint32_t c = 1 + random() % 3; c > 0; --c) {
            copies += (copies.empty() ? "" : ",\n ") +
                      mailbox(1 + static_cast<int>(random() % static_cast<unsigned>(senders_ - 1)));
        }
        text += "Cc: " + copies + "\n";
    }
    text += "Subject: " + headerText(subjectText) + "\nDate: " + mailDate(letter.when) +
            "\nMessage-ID: <" + id + ">\n" + threadHeaders + "MIME-Version: 1.0\n";
    // Most mail is short, some long: a log-normal number of lines.
    const double spread = std::normal_distribution<double>(2.3, 1.3)(random);
    const int lines = std::clamp(static_cast<int>(std::exp(spread)), 1, 600);
    const std::string plain = body(random, lines, quoted);
    std::string content;
    if (random() % 100 < 15) {
        std::string html = "<html><body>";
        std::size_t from = 0;
        for (std::size_t end = plain.find('\n'); end != std::string::npos;
             from = end + 1, end = plain.find('\n', from)) {
            html += "<p>" + plain.substr(from, end - from) + "</p>\n";
        }
        content = "Content-Type: multipart/alternative; boundary=\"alt\"\n\n--alt\n"
                  "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n" +
                  plain +
                  "--alt\nContent-Type: text/html; charset=utf-8\n"
                  "Content-Transfer-Encoding: 8bit\n\n" +
                  html + "</body></html>\n--alt--\n";
    } else {
        content =
            "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n" + plain;
    }
    if (letter.attachmentBytes == 0) {
        return text + content;
    }
    static const std::string kLine =
        "QmVuY2htYXJrIGF0dGFjaG1lbnQgZGF0YSBmb3IgdGhlIE1haWxkaXIgcHJvdmlkZXIuIE1vcmUu\n";
    text += "Content-Type: multipart/mixed; boundary=\"mix\"\n\n--mix\n" + content;
    // Now and then two or three files instead of one, sharing the size.
    const std::size_t files = letter.number % 7 == 0 ? 2 + letter.number % 2 : 1;
    for (std::size_t f = 0; f < files; ++f) {
        const AttachmentKind& kind =
            kAttachments[(static_cast<std::size_t>(letter.number) / 10 + f) % kAttachments.size()];
        std::string name = kind.name;
        name.replace(name.find('%'), 1, std::to_string(letter.number + static_cast<int>(f)));
        text += std::string("--mix\nContent-Type: ") + kind.type +
                "\nContent-Transfer-Encoding: base64\nContent-Disposition: attachment; " +
                (ascii(name) ? "filename=\"" + name + "\""
                             : "filename*=UTF-8''" + percentEncoded(name)) +
                "\n\n";
        const std::size_t bytes = letter.attachmentBytes / files;
        for (std::size_t written = 0; written < bytes; written += kLine.size()) {
            text += kLine;
        }
    }
    return text + "--mix--\n";
}

} // namespace orvane::platform::mapi
