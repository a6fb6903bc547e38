#pragma once

// The recent-noun combo's list: the noun whose legend is shown and a short
// history of nouns that had related data, kept in the registry under
// "Orvane\Backtrail" of "Vestrel" as "Document1".."Document9", each the noun
// text of one entry. Entry 0 is the most recently remembered noun.

#include "orvane/app/ComboFrame.h"

#include <orvane/model/BaseNoun.h>
#include <string>
#include <vector>
#include <vestrel/Ref.h>

namespace orvane::app {

class DocumentComboModel {
public:
    static constexpr int kHistoryLimit = 9;
    static constexpr char16_t kRegistryKey[] = u"Orvane\\Backtrail";
    static constexpr char16_t kCompany[] = u"Vestrel";

    explicit DocumentComboModel(ComboFrame& frame) : frame_(frame) {}

    // Reads "Document1".."Document9"; missing or unreadable values leave no
    // gap and a noun already listed is not listed twice. An unreadable value
    // reports 32821. False when the key could not be opened for some value.
    bool loadHistory();
    // Writes the entries as "Document1".."DocumentN" and deletes the values
    // above N, and any value whose entry could not be written (32822 is
    // reported for a noun that has no text), so no stale entry comes back
    // at the next start. False when the key could not be opened.
    bool saveHistory();

    // The index of the first entry of the same kind (message, file, project
    // or person) and name; -1 when there is none.
    int findNoun(const BaseNoun* noun) const;
    // Shows the noun: a listed noun is selected where it stands; otherwise,
    // when remember and the frame says the legend is worth it, it becomes
    // entry 0 (the oldest entry leaves at the tenth); else it is shown
    // without being listed.
    void setCurrentNoun(BaseNoun* noun, bool remember);
    // The user chose entry index: that noun becomes active again.
    void chooseEntry(int index);
    // Enter in the edit field: a new noun of the shown legend's kind named
    // text becomes active (a typed message is marked "IsUserEntered").
    // When it does not, the text stays as typed, with no entry or picture.
    void createFromText(const std::u16string& text);

    int count() const { return static_cast<int>(nouns_.size()); }
    BaseNoun* nounAt(int index) const { return nouns_.at(index).get(); }
    // -1 when no entry is selected.
    int selected() const { return selected_; }
    const std::u16string& editText() const { return editText_; }
    // The shown noun that is not listed, or null.
    BaseNoun* currentNoun() const { return currentNoun_.get(); }
    // The noun whose icon the edit field shows: the selected entry's, else
    // the unlisted one's.
    BaseNoun* shownNoun() const;

private:
    ComboFrame& frame_;
    std::vector<vestrel::Ref<BaseNoun>> nouns_;
    vestrel::Ref<BaseNoun> currentNoun_;
    int selected_ = -1;
    std::u16string editText_;
};

} // namespace orvane::app
