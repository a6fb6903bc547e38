#include "orvane/model/VovavAroziSignalCatcher.h"

#include "vestrel/LocalizedError.h"

#include <algorithm>

namespace orvane {

VovavAroziSignalCatcher::~VovavAroziSignalCatcher() {
    for (VovavAroziObserver* observer : observers_) {
        if (observer != nullptr) {
            observer->dropReference();
        }
    }
}

vestrel::BaseError* VovavAroziSignalCatcher::dispatchSignal(int kind) {
    // The size is read again on every step: callbacks may add or remove
    // observers while the dispatch runs.
    for (std::size_t i = 0; i < observers_.size();) {
        VovavAroziObserver* observer = observers_[i++];
        if (observer == nullptr) {
            continue;
        }
        // Held for the calls, so an observer that removes itself in its
        // first callback is still there for the second.
        observer->addReference();
        observer->onSignal(kind);
        switch (kind) {
        case 1:
            observer->onSignal1();
            break;
        case 2:
            observer->onSignal2();
            break;
        case 3:
            observer->onSignal3();
            break;
        case 4:
            observer->onSignal4();
            break;
        default:
            break;
        }
        observer->dropReference();
    }
    return nullptr;
}

vestrel::BaseError* VovavAroziSignalCatcher::addObserver(VovavAroziObserver* observer) {
    if (observer != nullptr) {
        observer->addReference();
    }
    observers_.push_back(observer);
    return nullptr;
}

vestrel::BaseError* VovavAroziSignalCatcher::removeObserver(VovavAroziObserver* observer) {
    const auto entry = std::find(observers_.begin(), observers_.end(), observer);
    if (entry == observers_.end()) {
        return makeNoSignalCatcherError();
    }
    observers_.erase(entry);
    if (observer != nullptr) {
        observer->dropReference();
    }
    return nullptr;
}

vestrel::BaseError* makeNoSignalCatcherError() {
    return vestrel::makeLocalizedError(u"com.vestrel.orvane.vovavaroziproxy", u"errNoSignalCatcher",
                                       u"There is no signal catcher.", vestrel::kSeverityImplement);
}

} // namespace orvane
