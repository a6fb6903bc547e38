#include "orvane/app/DMUI_CIconCache.h"

#include "orvane/app/LegendStrings.h"
#include "orvane/app/ListText.h"
#include "orvane/app/PathFunctions.h"
#include "orvane/app/ProgramStrings.h"
#include "orvane/model/BaseNoun.h"

namespace orvane::app {

namespace {

struct BuiltIn {
    BuiltInIcon icon;
    const char16_t* key;
};

constexpr BuiltIn kBuiltIns[] = {
    {BuiltInIcon::mailMessage, u"MailMessage"},
    {BuiltInIcon::person, u"Person"},
    {BuiltInIcon::project, u"Project"},
};
constexpr int kMessageIcon = 0;
constexpr int kPersonIcon = 1;

} // namespace

DMUI_CIconCache& DMUI_CIconCache::shared() {
    static DMUI_CIconCache cache;
    return cache;
}

void DMUI_CIconCache::setIconSource(IconSource* source) {
    clear();
    source_ = source;
}

void DMUI_CIconCache::clear() {
    if (source_ != nullptr) {
        source_->clear();
    }
    keys_.clear();
}

void DMUI_CIconCache::addBuiltInsWhenEmpty() {
    if (!keys_.empty() || source_ == nullptr) {
        return;
    }
    for (const BuiltIn& builtIn : kBuiltIns) {
        source_->appendBuiltIn(builtIn.icon);
        keys_.emplace_back(builtIn.key);
    }
}

int DMUI_CIconCache::iconIndexForNoun(const BaseNoun* noun) {
    if (noun == nullptr) {
        return -1;
    }
    addBuiltInsWhenEmpty();
    if (noun->isFileInstance()) {
        return iconIndexForExtension(noun->getName());
    }
    if (noun->isProject()) {
        return iconIndexForExtension(u"a." + loadString(kStringProjectExtension));
    }
    if (noun->isPerson()) {
        return kPersonIcon;
    }
    if (noun->isMessage()) {
        return kMessageIcon;
    }
    return -1;
}

int DMUI_CIconCache::iconIndexForExtension(std::u16string_view path) {
    if (path.empty() || source_ == nullptr) {
        return -1;
    }
    addBuiltInsWhenEmpty();
    const std::u16string extension = getPathExtension(path);
    const std::u16string wanted = lowerAscii(extension);
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (lowerAscii(keys_[i]) == wanted) {
            return static_cast<int>(i);
        }
    }
    if (!source_->appendFileTypeIcon(extension)) {
        return -1;
    }
    keys_.push_back(extension);
    return static_cast<int>(keys_.size()) - 1;
}

} // namespace orvane::app
