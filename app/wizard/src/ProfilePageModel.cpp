#include "orvane/wizard/ProfilePageModel.h"

#include "orvane/app/DMUI_CError.h"
#include "orvane/wizard/WizardSheetModel.h"

#include <algorithm>

namespace orvane::wizard {
namespace {

constexpr int kErrorDefaultProfile = 32853;
constexpr int kErrorProfiles = 32854;

char16_t folded(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

std::u16string foldCase(std::u16string_view text) {
    std::u16string result(text);
    std::transform(result.begin(), result.end(), result.begin(), folded);
    return result;
}

} // namespace

bool ProfilePageModel::loadProfiles(int& count, std::u16string& lastName) {
    EmailAgent* agent = sheet_.emailAgent();
    if (sheet_.proxy() == nullptr || agent == nullptr) {
        return false;
    }
    count = 0;
    std::vector<std::u16string> names;
    if (vestrel::BaseError* error = agent->getProfiles(names)) {
        sheet_.host().report(new app::DMUI_CError(kErrorProfiles, error));
        return false;
    }
    for (const std::u16string& name : names) {
        lastName = name;
        profiles_.push_back(name);
        ++count;
    }
    std::u16string preferred;
    if (vestrel::BaseError* error = agent->getDefaultProfile(preferred)) {
        sheet_.host().report(new app::DMUI_CError(kErrorDefaultProfile, error));
        return false;
    }
    defaultProfile_ = preferred;
    return true;
}

std::vector<std::u16string> ProfilePageModel::entries() const {
    std::vector<std::u16string> sorted = profiles_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return foldCase(a) < foldCase(b); });
    return sorted;
}

int ProfilePageModel::preselected() const {
    if (defaultProfile_.empty()) {
        return -1;
    }
    const std::vector<std::u16string> list = entries();
    const std::u16string wanted = foldCase(defaultProfile_);
    const int size = static_cast<int>(list.size());
    for (int i = 0; i < size; ++i) {
        if (foldCase(list[i]) == wanted) {
            return i;
        }
    }
    for (int step = 1; step <= size; ++step) {
        const int i = step % size;
        if (foldCase(list[i]).starts_with(wanted)) {
            return i;
        }
    }
    return -1;
}

int ProfilePageModel::buttons(int selected) {
    return selected >= 0 ? kBackButton | kNextButton : kBackButton;
}

void ProfilePageModel::next(int selected) {
    const std::vector<std::u16string> list = entries();
    if (selected >= 0 && selected < static_cast<int>(list.size())) {
        sheet_.foldersPage().setProfileName(list[selected]);
    }
}

} // namespace orvane::wizard
