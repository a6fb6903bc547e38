#include "orvane/app/DocumentComboModel.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/app/KVRX_CRegistry.h"
#include "orvane/app/NounText.h"

#include <orvane/model/FileInstance.h>
#include <orvane/model/LegendData.h>
#include <orvane/model/Message.h>
#include <orvane/model/Person.h>
#include <span>
#include <vestrel/NumberText.h>

namespace orvane::app {
namespace {

constexpr int kLoadErrorId = 32821;
constexpr int kSaveErrorId = 32822;

std::u16string valueName(int number) {
    return u"Document" + vestrel::wideFromInt64(number);
}

// 0 message, 1 file, 2 project, 3 person; -1 for any other noun.
int kindOf(const BaseNoun* noun) {
    if (noun->isMessage()) {
        return 0;
    }
    if (noun->isFileInstance()) {
        return 1;
    }
    if (noun->isProject()) {
        return 2;
    }
    if (noun->isPerson()) {
        return 3;
    }
    return -1;
}

} // namespace

bool DocumentComboModel::loadHistory() {
    bool allOpened = true;
    for (int n = 1; n <= kHistoryLimit; ++n) {
        KVRX_CRegistry registry;
        if (!registry.open(kRegistryKey, kCompany)) {
            allOpened = false;
            continue;
        }
        const auto bytes = registry.readBytes(valueName(n));
        if (!bytes) {
            continue;
        }
        BaseNoun* noun = nullptr;
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (vestrel::BaseError* error = readNounText(text, noun); error != nullptr) {
            (new DMUI_CError(kLoadErrorId, error))->report();
            continue;
        }
        if (noun == nullptr || findNoun(noun) >= 0) {
            continue;
        }
        nouns_.push_back(vestrel::Ref<BaseNoun>::retain(noun));
    }
    return allOpened;
}

bool DocumentComboModel::saveHistory() {
    bool allOpened = true;
    const int entries = std::min(count(), kHistoryLimit);
    for (int n = 1; n <= kHistoryLimit; ++n) {
        KVRX_CRegistry registry;
        if (!registry.open(kRegistryKey, kCompany)) {
            allOpened = false;
            continue;
        }
        bool written = false;
        if (n <= entries) {
            std::string text;
            std::size_t length = 0;
            if (vestrel::BaseError* error = writeNounText(*nouns_[n - 1], text, length);
                error != nullptr) {
                (new DMUI_CError(kSaveErrorId, error))->report();
            } else {
                const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
                written = registry.writeStringBytes(valueName(n),
                                                    std::span(data, std::min(length, text.size())));
            }
        }
        if (!written) {
            registry.deleteValue(valueName(n));
        }
    }
    return allOpened;
}

int DocumentComboModel::findNoun(const BaseNoun* noun) const {
    const int kind = kindOf(noun);
    if (kind < 0) {
        return -1;
    }
    const std::u16string name = noun->getName();
    for (int i = 0; i < count(); ++i) {
        if (kindOf(nouns_[i].get()) == kind && nouns_[i]->getName() == name) {
            return i;
        }
    }
    return -1;
}

void DocumentComboModel::setCurrentNoun(BaseNoun* noun, bool remember) {
    if (noun == nullptr) {
        return;
    }
    const int index = findNoun(noun);
    if (index >= 0) {
        selected_ = index;
    } else {
        currentNoun_.reset();
        if (remember && frame_.hasRelatedNouns()) {
            if (count() >= kHistoryLimit) {
                nouns_.pop_back();
            }
            nouns_.insert(nouns_.begin(), vestrel::Ref<BaseNoun>::retain(noun));
            selected_ = 0;
        } else {
            currentNoun_ = vestrel::Ref<BaseNoun>::retain(noun);
            selected_ = -1;
        }
    }
    editText_ = noun->getName();
}

void DocumentComboModel::chooseEntry(int index) {
    selected_ = index >= 0 && index < count() ? index : -1;
    if (selected_ >= 0) {
        editText_ = nouns_[selected_]->getName();
        const vestrel::Ref<BaseNoun> chosen = nouns_[selected_];
        frame_.activateNoun(chosen.get(), false);
    }
}

void DocumentComboModel::createFromText(const std::u16string& text) {
    vestrel::Ref<BaseNoun> noun;
    switch (frame_.shownLegend()) {
    case kFileLegend:
        noun = vestrel::Ref<BaseNoun>::adopt(new FileInstance());
        break;
    case kPeopleLegend:
        noun = vestrel::Ref<BaseNoun>::adopt(new Person());
        break;
    case kMessageLegend:
        noun = vestrel::Ref<BaseNoun>::adopt(new Message());
        noun->setBoolProperty("IsUserEntered", true);
        break;
    default:
        return;
    }
    noun->setName(text);
    if (!frame_.activateNoun(noun.get(), true)) {
        // Still the earlier item's legend, but not its name or picture: the
        // name found nothing and stays as typed, to be mended.
        selected_ = -1;
        currentNoun_.reset();
        editText_ = text;
    }
}

BaseNoun* DocumentComboModel::shownNoun() const {
    if (selected_ >= 0 && selected_ < count()) {
        return nouns_[selected_].get();
    }
    return currentNoun_.get();
}

} // namespace orvane::app
