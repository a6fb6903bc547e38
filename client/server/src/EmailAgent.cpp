#include "orvane/server/EmailAgent.h"

#include "orvane/server/VovavAroziProxy.h"
#include "vestrel/TextEncoding.h"
#include "vestrel/WideText.h"

#include <utility>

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
    if (const auto program = mailClient_ ? mailClient_->installed() : std::nullopt) {
        running = mailClient_->running(*program);
        return nullptr;
    }
    return readBool(u"EmailClientRunning", running);
}

BaseError* EmailAgent::setEmailClientRunning() {
    if (const auto program = mailClient_ ? mailClient_->installed() : std::nullopt) {
        if (const std::error_code failure = mailClient_->start(*program)) {
            auto* error = new BaseError(u"", u"errMailClientStart");
            error->setDefaultText(u"The mail client ^program^ could not be started: ^why^");
            error->addParameter(u"program",
                                vestrel::fromNarrow(program->string(), vestrel::kEncodingUtf8));
            error->addParameter(u"why",
                                vestrel::fromNarrow(failure.message(), vestrel::kEncodingUtf8));
            return error;
        }
        return nullptr;
    }
    return writeBool(u"EmailClientRunning", true);
}

void EmailAgent::setMailClientProgram(std::shared_ptr<MailClientProgram> program) {
    mailClient_ = std::move(program);
}

BaseError* EmailAgent::setSetupCompleted(bool completed) {
    return writeBool(u"SetupCompletedSuccessfully", completed);
}

} // namespace orvane
