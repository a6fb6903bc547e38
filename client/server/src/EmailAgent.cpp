#include "orvane/server/EmailAgent.h"

#include "orvane/server/VovavAroziProxy.h"
#include "vestrel/WideText.h"

namespace orvane {

namespace {

using vestrel::BaseError;

constexpr std::u16string_view kActiveAgent = u"ActiveAgent";
constexpr std::u16string_view kFoldersOf = u"FoldersOf:";
constexpr std::u16string_view kTrollFolders = u"TrollFolders";

} // namespace

BaseError* EmailAgent::isActiveAgent(bool& active) {
    return readBool(kActiveAgent, active);
}

BaseError* EmailAgent::setActiveAgent(bool active) {
    return writeBool(kActiveAgent, active);
}

BaseError* EmailAgent::startTroll() {
    return startTask(kTrollTask);
}

BaseError* EmailAgent::isTrollComplete(bool& complete) {
    return readBool(kTrollComplete, complete);
}

BaseError* EmailAgent::setTrollComplete(bool complete) {
    return writeBool(kTrollComplete, complete);
}

BaseError* EmailAgent::getProfiles(std::vector<std::u16string>& profiles) {
    profiles.clear();
    std::u16string joined;
    if (BaseError* error = readString(u"Profiles", joined)) {
        return error;
    }
    profiles = vestrel::splitEscaped(joined, u';');
    return nullptr;
}

BaseError* EmailAgent::getDefaultProfile(std::u16string& profile) {
    return readString(u"DefaultProfile", profile);
}

BaseError* EmailAgent::getTrollProfile(std::u16string& profile) {
    return readString(u"TrollProfile", profile);
}

BaseError* EmailAgent::setTrollProfile(std::u16string_view profile) {
    return writeString(u"TrollProfile", profile);
}

BaseError* EmailAgent::readFolders(std::u16string_view key, std::vector<FolderRecord>& folders) {
    std::u16string text;
    if (BaseError* error = readString(key, text)) {
        return error;
    }
    if (!text.empty()) {
        folders = decodeFolderRecords(text);
    }
    return nullptr;
}

BaseError* EmailAgent::getFoldersOf(const FolderRecord* parent,
                                    std::vector<FolderRecord>& folders) {
    std::u16string key(kFoldersOf);
    if (parent != nullptr) {
        key += encodeFolderRecord(*parent);
    }
    return readFolders(key, folders);
}

BaseError* EmailAgent::getTrollFolders(std::vector<FolderRecord>& folders) {
    return readFolders(kTrollFolders, folders);
}

BaseError* EmailAgent::setTrollFolders(const std::vector<FolderRecord>& folders) {
    return writeString(kTrollFolders, encodeFolderRecords(folders));
}

BaseError* EmailAgent::isEmailClientRunning(bool& running) {
    return readBool(u"EmailClientRunning", running);
}

BaseError* EmailAgent::setEmailClientRunning() {
    return writeBool(u"EmailClientRunning", true);
}

BaseError* EmailAgent::setSetupCompleted(bool completed) {
    return writeBool(u"SetupCompletedSuccessfully", completed);
}

} // namespace orvane
