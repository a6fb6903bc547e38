#pragma once

#include "orvane/app/DMUI_CLegendListData.h"
#include "vestrel/DateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::app {

// A row of the message list: subject, sender, date and the preview text
// (the digest, or the full text once it was fetched), both cleaned. A big
// legend holds many rows and shows a few: subject and sender are kept with
// the packed noun, and the preview's texts only once a row was drawn or
// its full text fetched.
class DMUI_CMessageData : public DMUI_CLegendListData {
public:
    DMUI_CMessageData() = default;
    explicit DMUI_CMessageData(BaseNoun* noun);
    DMUI_CMessageData(const DMUI_CMessageData& other);
    DMUI_CMessageData& operator=(const DMUI_CMessageData&) = delete;
    ~DMUI_CMessageData() override;

    // Whether the message list shows the noun.
    static bool shows(const BaseNoun& noun) { return noun.isMessage(); }

    std::unique_ptr<DMUI_CLegendListData> clone() const override;
    void setNoun(BaseNoun* noun) override;
    // The row of a message held packed, its texts read as setNoun reads
    // them, with no noun made.
    void setPackedNoun(const PackedNoun& packed);
    std::u16string typeAheadKey() const override;

    std::u16string getSubject() const { return keptText(0); }
    std::u16string getSender() const { return keptText(1); }
    // The preview text as cut to fit the row.
    const std::u16string& getDisplayText() const;
    void setDisplayText(std::u16string text);
    // The noun's digest, cleaned; read from the noun when asked (only rows
    // on screen ask), so that a row does not hold it twice.
    std::u16string getDigest() const;
    // The body text once the full text is loaded, else the digest.
    std::u16string getPreviewSource() const;
    // Cleans the text and stores it as the full text.
    void setPreviewSource(std::u16string_view text);
    // The cleaned body text the noun came with, or the full text fetched.
    const std::u16string& getBodyText() const;
    // Empty when the date has no month or day.
    std::u16string getDateText() const;
    vestrel::DateTime getDate() const;

    // The low 32 bits of the noun's size (-1 without one), read from the
    // noun (only rows on screen ask), or the length of the fetched text
    // once setFetchedSize gave it.
    std::int32_t size() const;
    void setFetchedSize(std::int32_t size);

    // One byte of flags beside the fields the rows of every kind keep, so
    // that a row is 40 bytes, not 56: a big legend holds hundreds of
    // thousands of them.
    // The row cannot show all of the preview text.
    bool truncated : 1 = false;
    bool fullTextLoaded : 1 = false;
    // A fetch of the full text is running; further clicks wait for it.
    bool fetching : 1 = false;

private:
    struct Texts {
        std::u16string display;
        std::u16string body;
        // A date whose fields do not fit the packed form.
        vestrel::DateTime date;
        std::optional<std::int32_t> fetchedSize;
    };
    Texts& texts();
    void readMessage(std::u16string_view subject, std::u16string_view sender,
                     std::u16string_view body, const vestrel::DateTime& date);
    void setDate(const vestrel::DateTime& date);

    // The date's fields in one number, or kUnpacked when they do not fit.
    std::uint64_t date_ = 0;
    std::unique_ptr<Texts> texts_;
};

} // namespace orvane::app
