#include "orvane/server/VovavAroziProxy.h"

#include "orvane/model/FileInstance.h"
#include "orvane/model/Folder.h"
#include "orvane/model/Group.h"
#include "orvane/model/Message.h"
#include "orvane/model/Person.h"
#include "orvane/model/Plugin.h"
#include "orvane/model/VovavAroziSignalCatcher.h"
#include "orvane/server/EmailAgent.h"
#include "orvane/server/FilesystemAgent.h"
#include "orvane/server/ProxyErrors.h"
#include "vestrel/ErrorLoaderRegistry.h"
#include "vestrel/FileErrorLoader.h"
#include "vestrel/NounUrl.h"
#include "vestrel/Ref.h"

#include <memory>

namespace orvane {

namespace {

using vestrel::BaseError;

bool isMessageNoun(const BaseNoun* noun) {
    return noun != nullptr && noun->isMessage();
}

bool isPersonNoun(const BaseNoun* noun) {
    return noun != nullptr && noun->isPerson();
}

bool isFileNoun(const BaseNoun* noun) {
    return noun != nullptr && noun->isFileInstance();
}

bool isFolderNoun(const BaseNoun* noun) {
    return dynamic_cast<const Folder*>(noun) != nullptr;
}

BaseError* requirePresent(const void* argument, std::u16string_view name) {
    return argument != nullptr ? nullptr : makeMissingParamError(name);
}

BaseError* requireEmptyResult(const BaseNoun* result, std::u16string_view name) {
    return result == nullptr ? nullptr : makeDefinedOutputNounError(name);
}

// The first element that fails the test decides.
BaseError* requireAllOfKind(const NounVector& nouns, bool (*test)(const BaseNoun*),
                            std::u16string_view name, std::u16string_view type) {
    for (const BaseNoun* noun : nouns) {
        if (!test(noun)) {
            return makeBadVectorTypeError(name, type);
        }
    }
    return nullptr;
}

BaseError* checkRelation(const BaseRelation* relation) {
    if (relation == nullptr) {
        return makeMissingParamError(u"relationship");
    }
    if (relation->getSource() == nullptr || relation->getDestination() == nullptr) {
        return makeIncompleteRelationError();
    }
    return nullptr;
}

BaseError* checkRelations(const RelationVector& relations) {
    for (const BaseRelation* relation : relations) {
        if (relation->getSource() == nullptr || relation->getDestination() == nullptr) {
            return makeIncompleteRelationError();
        }
    }
    return nullptr;
}

// The move and delete operations hand back two lists the caller sees
// emptied once the checks have passed.
void emptyBoth(NounVector& first, NounVector& second) {
    BaseNoun::releaseAll(first);
    BaseNoun::releaseAll(second);
}

vestrel::Ref<BaseNoun> newNounForUrl(std::u16string_view url) {
    vestrel::Ref<BaseNoun> noun;
    switch (vestrel::urlFamilyOf(url)) {
    case vestrel::kFamilyMessage:
        noun = vestrel::Ref<BaseNoun>::adopt(new Message);
        break;
    case vestrel::kFamilyFile:
        noun = vestrel::Ref<BaseNoun>::adopt(new FileInstance);
        break;
    case vestrel::kFamilyPerson:
        noun = vestrel::Ref<BaseNoun>::adopt(new Person);
        break;
    default:
        noun = vestrel::Ref<BaseNoun>::adopt(new BaseNoun);
        break;
    }
    noun->setURL(url);
    return noun;
}

} // namespace

VovavAroziProxy::VovavAroziProxy() : ReferenceCount(1, 1) {}

VovavAroziProxy::~VovavAroziProxy() {
    if (currentNoun_ != nullptr) {
        currentNoun_->dropReference();
    }
    BaseNoun::releaseAll(recentNouns_);
}

BaseError* VovavAroziProxy::isAlive(bool& alive) {
    alive = true;
    return nullptr;
}

BaseError* VovavAroziProxy::setSignalCatcher(VovavAroziSignalCatcher* catcher) {
    std::lock_guard lock(mutex_);
    catcher_ = catcher;
    return nullptr;
}

VovavAroziSignalCatcher* VovavAroziProxy::getSignalCatcher() {
    std::lock_guard lock(mutex_);
    return catcher_;
}

BaseError* VovavAroziProxy::addObserver(VovavAroziObserver* observer) {
    std::lock_guard lock(mutex_);
    if (catcher_ == nullptr) {
        return makeNoSignalCatcherError();
    }
    return catcher_->addObserver(observer);
}

BaseError* VovavAroziProxy::removeObserver(VovavAroziObserver* observer) {
    std::lock_guard lock(mutex_);
    if (catcher_ == nullptr) {
        return makeNoSignalCatcherError();
    }
    return catcher_->removeObserver(observer);
}

BaseError* VovavAroziProxy::registerPlugin(Plugin* plugin) {
    return requirePresent(plugin, u"plugin");
}

BaseError* VovavAroziProxy::updatePluginStatus(Plugin* plugin, std::int32_t) {
    return requirePresent(plugin, u"plugin");
}

BaseError* VovavAroziProxy::getAgentProperty(std::u16string_view, std::u16string_view,
                                             vestrel::PropertyValue& value) {
    value.setNone();
    return nullptr;
}

BaseError* VovavAroziProxy::setAgentProperty(std::u16string_view, std::u16string_view,
                                             const vestrel::PropertyValue&) {
    return nullptr;
}

BaseError* VovavAroziProxy::getPersistentAgentProperty(std::u16string_view agentUrl,
                                                       std::u16string_view key,
                                                       vestrel::PropertyValue& value) {
    return VovavAroziProxy::getAgentProperty(agentUrl, key, value);
}

BaseError* VovavAroziProxy::setPersistentAgentProperty(std::u16string_view, std::u16string_view,
                                                       const vestrel::PropertyValue&) {
    return nullptr;
}

BaseError* VovavAroziProxy::getFullLegendData(LegendDataProcessor*) {
    return nullptr;
}

BaseError* VovavAroziProxy::setActiveNoun(BaseNoun* noun, BaseNoun*& result) {
    if (BaseError* error = requirePresent(noun, u"active noun")) {
        return error;
    }
    return requireEmptyResult(result, u"active noun");
}

BaseError* VovavAroziProxy::clearActiveNoun(BaseNoun* noun) {
    return requirePresent(noun, u"active noun");
}

BaseError* VovavAroziProxy::doesNounExist(BaseNoun* noun, bool&) {
    return requirePresent(noun, u"noun to check");
}

BaseError* VovavAroziProxy::getRecentNouns(NounVector& nouns) {
    std::lock_guard lock(mutex_);
    BaseNoun::releaseAll(nouns);
    for (BaseNoun* noun : recentNouns_) {
        noun->addReference();
        nouns.push_back(noun);
    }
    return nullptr;
}

BaseError* VovavAroziProxy::addRecentNoun(BaseNoun* noun) {
    std::lock_guard lock(mutex_);
    removeRecentNoun(noun);
    setCurrentNoun(nullptr);
    // The old current noun may have been this very noun: it is now in the
    // list, and taking it out again keeps every noun in the list once.
    removeRecentNoun(noun);
    if (noun != nullptr) {
        noun->addReference();
        recentNouns_.insert(recentNouns_.begin(), noun);
    }
    while (static_cast<int>(recentNouns_.size()) > kMaxRecentNouns) {
        recentNouns_[kMaxRecentNouns]->dropReference();
        recentNouns_.erase(recentNouns_.begin() + kMaxRecentNouns);
    }
    return nullptr;
}

BaseError* VovavAroziProxy::setCurrentNoun(BaseNoun* noun) {
    std::lock_guard lock(mutex_);
    if (currentNoun_ != nullptr) {
        vestrel::Ref<BaseNoun> old = vestrel::Ref<BaseNoun>::adopt(currentNoun_);
        currentNoun_ = nullptr;
        addRecentNoun(old.get());
    }
    if (noun != nullptr) {
        noun->addReference();
        currentNoun_ = noun;
        removeRecentNoun(noun);
    }
    return nullptr;
}

BaseError* VovavAroziProxy::removeRecentNoun(BaseNoun* noun) {
    if (noun == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    for (auto i = static_cast<int>(recentNouns_.size()) - 1; i >= 0; --i) {
        if (recentNouns_[i]->isSameNoun(noun)) {
            recentNouns_[i]->dropReference();
            recentNouns_.erase(recentNouns_.begin() + i);
        }
    }
    return nullptr;
}

BaseError* VovavAroziProxy::getStatus(TaskStatusList& statuses) {
    statuses.clear();
    return nullptr;
}

BaseError* VovavAroziProxy::setAgentTaskState(std::u16string_view, std::u16string_view,
                                              std::int32_t) {
    return nullptr;
}

std::int32_t VovavAroziProxy::addStatus(const TaskStatus&) {
    return 0;
}

std::int32_t VovavAroziProxy::updateStatus(const TaskStatus&) {
    return -1;
}

std::int32_t VovavAroziProxy::deleteStatus(const TaskStatus&) {
    return 0;
}

BaseError* VovavAroziProxy::getEmailAgents(std::vector<EmailAgent>& agents) {
    agents.clear();
    return nullptr;
}

BaseError* VovavAroziProxy::getFilesystemAgents(std::vector<FilesystemAgent>& agents) {
    agents.clear();
    return nullptr;
}

BaseError* VovavAroziProxy::getEmailFolderForMove(const NounVector& messages, NounVector& folders) {
    if (BaseError* error = requireAllOfKind(messages, isMessageNoun, u"messages", u"Message")) {
        return error;
    }
    BaseNoun::releaseAll(folders);
    return nullptr;
}

BaseError* VovavAroziProxy::autoCompleteActiveNoun(BaseNoun* noun, BaseNoun*& guess) {
    if (BaseError* error = requirePresent(noun, u"noun")) {
        return error;
    }
    return requireEmptyResult(guess, u"guess");
}

BaseError* VovavAroziProxy::calculateLikelyNouns(BaseNoun* noun, NounVector& nouns) {
    if (BaseError* error = requirePresent(noun, u"noun")) {
        return error;
    }
    BaseNoun::releaseAll(nouns);
    return nullptr;
}

BaseError* VovavAroziProxy::findNoun(BaseNoun* noun, BaseNoun*& result) {
    if (BaseError* error = requirePresent(noun, u"noun")) {
        return error;
    }
    return requireEmptyResult(result, u"result noun");
}

BaseError* VovavAroziProxy::findNouns(BaseNoun* noun, NounVector& nouns) {
    return VovavAroziProxy::calculateLikelyNouns(noun, nouns);
}

BaseError* VovavAroziProxy::getNoun(BaseNoun* noun, BaseNoun*& result) {
    if (BaseError* error = requirePresent(noun, u"noun")) {
        return error;
    }
    return requireEmptyResult(result, u"noun");
}

BaseError* VovavAroziProxy::getFullNounByUrl(std::u16string_view url, BaseNoun*& result) {
    vestrel::Ref<BaseNoun> noun = newNounForUrl(url);
    return getFullNoun(noun.get(), result);
}

BaseError* VovavAroziProxy::getFullNoun(BaseNoun* noun, BaseNoun*& result) {
    return VovavAroziProxy::getNoun(noun, result);
}

BaseError* VovavAroziProxy::getNounProperty(BaseNoun* noun, std::u16string_view,
                                            vestrel::PropertyValue& value) {
    value.setNone();
    return requirePresent(noun, u"noun");
}

BaseError* VovavAroziProxy::getNounPropertyByUrl(std::u16string_view url, std::u16string_view key,
                                                 vestrel::PropertyValue& value) {
    value.setNone();
    vestrel::Ref<BaseNoun> noun = newNounForUrl(url);
    return getNounProperty(noun.get(), key, value);
}

BaseError* VovavAroziProxy::getPlugins(NounVector& plugins) {
    BaseNoun::releaseAll(plugins);
    return nullptr;
}

BaseError* VovavAroziProxy::addNoun(BaseNoun* noun, bool) {
    if (BaseError* error = requirePresent(noun, u"noun")) {
        return error;
    }
    return checkNounComplete(noun);
}

BaseError* VovavAroziProxy::removeNoun(BaseNoun* noun) {
    return requirePresent(noun, u"noun");
}

BaseError* VovavAroziProxy::removeAllNouns() {
    return nullptr;
}

BaseError* VovavAroziProxy::modifyNoun(std::u16string_view, BaseNoun* noun) {
    return requirePresent(noun, u"noun");
}

BaseError* VovavAroziProxy::moveNounToTrash(BaseNoun* noun) {
    return requirePresent(noun, u"noun");
}

BaseError* VovavAroziProxy::establishRelationship(BaseRelation* relation) {
    return checkRelation(relation);
}

BaseError* VovavAroziProxy::establishRelationships(const RelationVector& relations) {
    return checkRelations(relations);
}

BaseError* VovavAroziProxy::removeRelationship(BaseRelation* relation) {
    return checkRelation(relation);
}

BaseError* VovavAroziProxy::removeRelationships(const RelationVector& relations) {
    return checkRelations(relations);
}

BaseError* VovavAroziProxy::syncRelationships(const RelationVector& relations) {
    if (BaseError* error = checkRelations(relations)) {
        return error;
    }
    for (const BaseRelation* relation : relations) {
        // The very same source object, not merely the same noun.
        if (relation->getSource() != relations.front()->getSource()) {
            return makeDifferingSyncNounsError();
        }
    }
    return nullptr;
}

BaseError* VovavAroziProxy::addMailMessage(Message* message, Person* sender,
                                           const NounVector& recipients,
                                           const NounVector& attachments, bool) {
    if (BaseError* error = requirePresent(message, u"message")) {
        return error;
    }
    if (BaseError* error = checkNounComplete(message)) {
        return error;
    }
    if (sender != nullptr) {
        if (BaseError* error = checkNounComplete(sender)) {
            return error;
        }
    }
    for (const BaseNoun* recipient : recipients) {
        if (!isPersonNoun(recipient)) {
            return makeBadVectorTypeError(u"recipient", u"Person");
        }
        if (BaseError* error = checkNounComplete(recipient)) {
            return error;
        }
    }
    for (const BaseNoun* attachment : attachments) {
        if (!isFileNoun(attachment)) {
            return makeBadVectorTypeError(u"enclosed", u"FileInstance");
        }
        if (BaseError* error = checkNounComplete(attachment)) {
            return error;
        }
    }
    return nullptr;
}

BaseError* VovavAroziProxy::openNoun(BaseNoun* noun) {
    return requirePresent(noun, u"noun");
}

BaseError* VovavAroziProxy::startMailCrawl() {
    return nullptr;
}

BaseError* VovavAroziProxy::createMailTo(const NounVector& people) {
    return requireAllOfKind(people, isPersonNoun, u"people", u"Person");
}

BaseError* VovavAroziProxy::createMailWith(const NounVector& enclosed) {
    return requireAllOfKind(enclosed, isFileNoun, u"enclosed", u"FileInstance");
}

BaseError* VovavAroziProxy::createMailWithToken(const NounVector& tokenFiles) {
    return requireAllOfKind(tokenFiles, isFileNoun, u"token files", u"FileInstance");
}

BaseError* VovavAroziProxy::createMailInResponseTo(Message* message) {
    return requirePresent(message, u"message");
}

BaseError* VovavAroziProxy::moveMailToMailFolder(const NounVector& messages, BaseNoun* folder,
                                                 NounVector& moved, NounVector& failed) {
    if (BaseError* error = requireAllOfKind(messages, isMessageNoun, u"messages", u"Message")) {
        return error;
    }
    if (BaseError* error = requirePresent(folder, u"email folder")) {
        return error;
    }
    emptyBoth(moved, failed);
    return nullptr;
}

BaseError* VovavAroziProxy::moveMailToMailFolders(const NounVector& messages,
                                                  const NounVector& folders, NounVector& moved,
                                                  NounVector& failed) {
    if (BaseError* error = requireAllOfKind(messages, isMessageNoun, u"messages", u"Message")) {
        return error;
    }
    if (BaseError* error = requireAllOfKind(folders, isFolderNoun, u"email folder", u"Folder")) {
        return error;
    }
    emptyBoth(moved, failed);
    return nullptr;
}

BaseError* VovavAroziProxy::moveFilesToFolder(const NounVector& files, BaseNoun* folder,
                                              NounVector& moved, NounVector& failed) {
    if (BaseError* error = requireAllOfKind(files, isFileNoun, u"file", u"FileInstance")) {
        return error;
    }
    if (BaseError* error = requirePresent(folder, u"file system folder")) {
        return error;
    }
    emptyBoth(moved, failed);
    return nullptr;
}

BaseError* VovavAroziProxy::moveFilesToFolders(const NounVector& files, const NounVector& folders,
                                               NounVector& moved, NounVector& failed) {
    if (BaseError* error = requireAllOfKind(files, isFileNoun, u"file", u"FileInstance")) {
        return error;
    }
    if (BaseError* error =
            requireAllOfKind(folders, isFolderNoun, u"file system folder", u"Folder")) {
        return error;
    }
    emptyBoth(moved, failed);
    return nullptr;
}

BaseError* VovavAroziProxy::breakLink(BaseNoun* target, std::int32_t) {
    return requirePresent(target, u"target noun");
}

BaseError* VovavAroziProxy::createLink(BaseNoun* target, std::int32_t) {
    return requirePresent(target, u"target noun");
}

BaseError* VovavAroziProxy::createGroup(Group* group, const NounVector& people) {
    if (BaseError* error = requirePresent(group, u"group")) {
        return error;
    }
    return requireAllOfKind(people, isPersonNoun, u"people", u"Person");
}

BaseError* VovavAroziProxy::deleteFiles(const NounVector& files, NounVector& deleted,
                                        NounVector& failed) {
    if (BaseError* error = requireAllOfKind(files, isFileNoun, u"file", u"FileInstance")) {
        return error;
    }
    emptyBoth(deleted, failed);
    return nullptr;
}

BaseError* VovavAroziProxy::deleteMails(const NounVector& messages, NounVector& deleted,
                                        NounVector& failed) {
    if (BaseError* error = requireAllOfKind(messages, isMessageNoun, u"messages", u"Message")) {
        return error;
    }
    emptyBoth(deleted, failed);
    return nullptr;
}

BaseError* VovavAroziProxy::copyFileLocally(FileInstance* file, BaseNoun*& result) {
    if (BaseError* error = requirePresent(file, u"file")) {
        return error;
    }
    return requireEmptyResult(result, u"file");
}

BaseError* VovavAroziProxy::syncNoun(std::span<const std::u16string>) {
    return nullptr;
}

const std::vector<std::u16string>& VovavAroziProxy::errorFileNames() {
    static const std::vector<std::u16string> names = {
        u"com.vestrel.usenglish.txt",
        u"com.apple.os.usenglish.txt",
        u"com.vestrel.tesmar.usenglish.txt",
        u"com.vestrel.entourage.EntourageAgent.usenglish.txt",
        u"com.vestrel.outlook.usenglish.txt",
        u"com.vestrel.brelvin.usenglish.txt",
        u"com.vestrel.orvane.foundation.usenglish.txt",
        u"com.vestrel.orvane.legend.windows.usenglish.txt",
        u"com.vestrel.orvane.vovavaroziproxy.usenglish.txt",
        u"com.vestrel.orvane.vovavarozirpcproxy.usenglish.txt",
        u"com.vestrel.orvane.outlookagent.usenglish.txt",
        u"com.vestrel.orvane.xml.usenglish.txt",
        u"com.vestrel.orvane.xmlrpc.usenglish.txt",
        u"com.vestrel.orvane.JNI.usenglish.txt",
        u"com.windows.os.usenglish.txt",
    };
    return names;
}

BaseError* VovavAroziProxy::loadErrorFiles(std::u16string_view folder) {
    std::shared_ptr<vestrel::ErrorLoaderRegistry> registry =
        vestrel::ErrorLoaderRegistry::instance();
    BaseError* first = nullptr;
    for (const std::u16string& name : errorFileNames()) {
        auto loader = std::make_unique<vestrel::FileErrorLoader>();
        BaseError* error = loader->load(std::u16string(folder) + name);
        if (error == nullptr) {
            error = registry->registerLoader(std::move(loader));
        }
        if (first == nullptr) {
            first = error;
        }
    }
    return first;
}

BaseError* VovavAroziProxy::checkNounComplete(const BaseNoun* noun) const {
    if (noun->isMessage()) {
        if (!noun->hasProperty(kNameKey)) {
            return makeNounIncompleteError(u"message", u"Subject");
        }
        if (!noun->hasProperty("Topic")) {
            return makeNounIncompleteError(u"message", u"Topic");
        }
    } else if (noun->isFileInstance()) {
        if (!noun->hasProperty(kPathKey)) {
            return makeNounIncompleteError(u"file", u"Path");
        }
    } else if (isFolderNoun(noun)) {
        if (!noun->hasProperty(kPathKey)) {
            return makeNounIncompleteError(u"folder", u"Path");
        }
    } else if (noun->isPerson() && !noun->hasProperty("EmailAddress")) {
        return makeNounIncompleteError(u"person", u"EmailAddress");
    }
    if (!noun->hasProperty(kNameKey)) {
        return makeNounIncompleteError(u"noun", u"Name");
    }
    if (!noun->hasProperty(kUrlKey)) {
        return makeNounIncompleteError(u"noun", u"Url");
    }
    return nullptr;
}

} // namespace orvane
