#pragma once

#include "orvane/app/DMUI_CLegendListData.h"
#include "vestrel/DateTime.h"

#include <cstdint>
#include <string>

namespace orvane::app {

// A row of the file list.
class DMUI_CFileData : public DMUI_CLegendListData {
public:
    DMUI_CFileData() = default;
    // Reads the texts of a file noun; the lists check the kind before.
    explicit DMUI_CFileData(BaseNoun* noun);
    DMUI_CFileData(const DMUI_CFileData&) = default;

    std::unique_ptr<DMUI_CLegendListData> clone() const override;
    void setNoun(BaseNoun* noun) override;
    std::u16string typeAheadKey() const override;

    const std::u16string& getName() const { return name; }
    const std::u16string& getRelationship() const { return relationship; }
    // The date, or "Unknown" when the file has none.
    std::u16string getDateText() const;
    // The size, or "Unknown" when the file has none.
    std::u16string getSizeText() const;

    // In the icon cache; -1 for none (also for an empty name).
    int iconIndex = -1;
    std::u16string relationship;
    std::u16string name;
    // The low 32 bits of the noun's size.
    std::uint32_t size = 0;
    bool hasSize = false;
    vestrel::DateTime lastModified;
    bool hasDate = false;
};

} // namespace orvane::app
