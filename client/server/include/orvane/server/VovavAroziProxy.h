#pragma once

// The server interface: everything native code asks of the data server.
// Every operation has a body here, and that body is the operation's
// argument check; an implementation runs the base body first and stops with
// its error. Operations an implementation does not carry out still check
// their arguments before they answer "not implemented".
//
// Errors are returned, never thrown; null means success. The argument
// errors are those of ProxyErrors.h.
//
// A proxy is reference counted: agent handles and legend fetches hold a
// reference, so a proxy that its owner replaces on reconnect stays valid
// until the last of them lets go. One lock guards the state that several
// threads share (the recent-noun list, the current noun, the signal
// catcher, an implementation's own shared fields).
//
// The owner sets the signal catcher and detaches it on its own thread. An
// owner that lets go of a proxy without detaching leaves the catcher to the
// proxy's last holder: it is removed from the server, released and deleted
// on whichever thread drops the last reference. A catcher that must go on
// the owner's thread (a window's) is therefore detached before the owner
// lets go.

#include "orvane/model/BaseNoun.h"
#include "orvane/model/BaseRelation.h"
#include "orvane/model/TaskStatus.h"
#include "vestrel/BaseError.h"
#include "vestrel/PropertyValue.h"
#include "vestrel/ReferenceCount.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class EmailAgent;
class FilesystemAgent;
class FileInstance;
class Group;
class LegendDataProcessor;
class Message;
class Person;
class Plugin;
class VovavAroziObserver;
class VovavAroziSignalCatcher;

using RelationVector = std::vector<BaseRelation*>;

class VovavAroziProxy : public vestrel::ReferenceCount {
public:
    // At most this many nouns stay in the recent-noun list.
    static constexpr int kMaxRecentNouns = 9;

    // One reference for the creator; no catcher, no recent nouns, no
    // current noun.
    VovavAroziProxy();
    // Releases the current noun and the recent nouns; leaves the catcher.
    ~VovavAroziProxy() override;
    VovavAroziProxy(const VovavAroziProxy&) = delete;
    VovavAroziProxy& operator=(const VovavAroziProxy&) = delete;

    // alive := true.
    virtual vestrel::BaseError* isAlive(bool& alive);
    // Stores the catcher (null allowed); the old one is not freed here.
    virtual vestrel::BaseError* setSignalCatcher(VovavAroziSignalCatcher* catcher);
    virtual VovavAroziSignalCatcher* getSignalCatcher();
    virtual vestrel::BaseError* addObserver(VovavAroziObserver* observer);
    virtual vestrel::BaseError* removeObserver(VovavAroziObserver* observer);
    virtual vestrel::BaseError* registerPlugin(Plugin* plugin);
    virtual vestrel::BaseError* updatePluginStatus(Plugin* plugin, std::int32_t status);
    // The out value is reset to kind none first.
    virtual vestrel::BaseError* getAgentProperty(std::u16string_view agentUrl,
                                                 std::u16string_view key,
                                                 vestrel::PropertyValue& value);
    virtual vestrel::BaseError* setAgentProperty(std::u16string_view agentUrl,
                                                 std::u16string_view key,
                                                 const vestrel::PropertyValue& value);
    virtual vestrel::BaseError* getPersistentAgentProperty(std::u16string_view agentUrl,
                                                           std::u16string_view key,
                                                           vestrel::PropertyValue& value);
    virtual vestrel::BaseError* setPersistentAgentProperty(std::u16string_view agentUrl,
                                                           std::u16string_view key,
                                                           const vestrel::PropertyValue& value);
    // Hands each part of the active noun's legend to the processor.
    virtual vestrel::BaseError* getFullLegendData(LegendDataProcessor* processor);
    // result must be null on entry.
    virtual vestrel::BaseError* setActiveNoun(BaseNoun* noun, BaseNoun*& result);
    virtual vestrel::BaseError* clearActiveNoun(BaseNoun* noun);
    virtual vestrel::BaseError* doesNounExist(BaseNoun* noun, bool& exists);

    // The recent nouns, most recent first, each with a reference for the
    // caller's vector (whose old contents are released).
    virtual vestrel::BaseError* getRecentNouns(NounVector& nouns);
    // Puts the noun first (once); the current noun, if any, goes to the
    // list before it.
    virtual vestrel::BaseError* addRecentNoun(BaseNoun* noun);
    // The old current noun goes to the list; the new one leaves it.
    virtual vestrel::BaseError* setCurrentNoun(BaseNoun* noun);
    // Takes out every entry that is the same noun.
    virtual vestrel::BaseError* removeRecentNoun(BaseNoun* noun);

    virtual vestrel::BaseError* getStatus(TaskStatusList& statuses);
    virtual vestrel::BaseError* setAgentTaskState(std::u16string_view agentUrl,
                                                  std::u16string_view taskName, std::int32_t state);
    virtual std::int32_t addStatus(const TaskStatus& status);
    virtual std::int32_t updateStatus(const TaskStatus& status);
    virtual std::int32_t deleteStatus(const TaskStatus& status);
    virtual vestrel::BaseError* getEmailAgents(std::vector<EmailAgent>& agents);
    virtual vestrel::BaseError* getFilesystemAgents(std::vector<FilesystemAgent>& agents);
    virtual vestrel::BaseError* getEmailFolderForMove(const NounVector& messages,
                                                      NounVector& folders);
    virtual vestrel::BaseError* autoCompleteActiveNoun(BaseNoun* noun, BaseNoun*& guess);
    virtual vestrel::BaseError* calculateLikelyNouns(BaseNoun* noun, NounVector& nouns);
    virtual vestrel::BaseError* findNoun(BaseNoun* noun, BaseNoun*& result);
    virtual vestrel::BaseError* findNouns(BaseNoun* noun, NounVector& nouns);
    virtual vestrel::BaseError* getNoun(BaseNoun* noun, BaseNoun*& result);
    // Asks getFullNoun with a noun of the URL's kind carrying the URL.
    virtual vestrel::BaseError* getFullNounByUrl(std::u16string_view url, BaseNoun*& result);
    virtual vestrel::BaseError* getFullNoun(BaseNoun* noun, BaseNoun*& result);
    virtual vestrel::BaseError* getNounProperty(BaseNoun* noun, std::u16string_view key,
                                                vestrel::PropertyValue& value);
    // Asks getNounProperty with a noun of the URL's kind carrying the URL.
    virtual vestrel::BaseError* getNounPropertyByUrl(std::u16string_view url,
                                                     std::u16string_view key,
                                                     vestrel::PropertyValue& value);
    virtual vestrel::BaseError* getPlugins(NounVector& plugins);
    virtual vestrel::BaseError* addNoun(BaseNoun* noun, bool forceUpdate);
    virtual vestrel::BaseError* removeNoun(BaseNoun* noun);
    virtual vestrel::BaseError* removeAllNouns();
    virtual vestrel::BaseError* modifyNoun(std::u16string_view previousLocation, BaseNoun* noun);
    virtual vestrel::BaseError* moveNounToTrash(BaseNoun* noun);
    virtual vestrel::BaseError* establishRelationship(BaseRelation* relation);
    virtual vestrel::BaseError* establishRelationships(const RelationVector& relations);
    virtual vestrel::BaseError* removeRelationship(BaseRelation* relation);
    virtual vestrel::BaseError* removeRelationships(const RelationVector& relations);
    virtual vestrel::BaseError* syncRelationships(const RelationVector& relations);
    // sender may be null.
    virtual vestrel::BaseError* addMailMessage(Message* message, Person* sender,
                                               const NounVector& recipients,
                                               const NounVector& attachments, bool forceUpdate);
    virtual vestrel::BaseError* openNoun(BaseNoun* noun);
    // Asks the server's mail agent to gather the mail now (the "Troll
    // Outlook" command); nothing is answered. The base does nothing.
    virtual vestrel::BaseError* startMailCrawl();
    virtual vestrel::BaseError* createMailTo(const NounVector& people);
    virtual vestrel::BaseError* createMailWith(const NounVector& enclosed);
    virtual vestrel::BaseError* createMailWithToken(const NounVector& tokenFiles);
    virtual vestrel::BaseError* createMailInResponseTo(Message* message);
    virtual vestrel::BaseError* moveMailToMailFolder(const NounVector& messages, BaseNoun* folder,
                                                     NounVector& moved, NounVector& failed);
    virtual vestrel::BaseError* moveMailToMailFolders(const NounVector& messages,
                                                      const NounVector& folders, NounVector& moved,
                                                      NounVector& failed);
    virtual vestrel::BaseError* moveFilesToFolder(const NounVector& files, BaseNoun* folder,
                                                  NounVector& moved, NounVector& failed);
    virtual vestrel::BaseError* moveFilesToFolders(const NounVector& files,
                                                   const NounVector& folders, NounVector& moved,
                                                   NounVector& failed);
    virtual vestrel::BaseError* breakLink(BaseNoun* target, std::int32_t value);
    virtual vestrel::BaseError* createLink(BaseNoun* target, std::int32_t value);
    virtual vestrel::BaseError* createGroup(Group* group, const NounVector& people);
    virtual vestrel::BaseError* deleteFiles(const NounVector& files, NounVector& deleted,
                                            NounVector& failed);
    virtual vestrel::BaseError* deleteMails(const NounVector& messages, NounVector& deleted,
                                            NounVector& failed);
    virtual vestrel::BaseError* copyFileLocally(FileInstance* file, BaseNoun*& result);
    virtual vestrel::BaseError* syncNoun(std::span<const std::u16string> urls);
    // Registers the error-text file of each package of the system found in
    // the folder (given with its trailing separator). A file that fails
    // does not stop the others; the first failure is returned.
    virtual vestrel::BaseError* loadErrorFiles(std::u16string_view folder);

    // The properties a noun needs before the server may create it.
    vestrel::BaseError* checkNounComplete(const BaseNoun* noun) const;

    // The error-text files loadErrorFiles looks for, in order.
    static const std::vector<std::u16string>& errorFileNames();

protected:
    // Guards the recent-noun list, the current noun and the shared fields
    // of implementations. Recursive: the recent-noun operations call one
    // another through their overrides.
    std::recursive_mutex& sharedStateMutex() const { return mutex_; }

private:
    VovavAroziSignalCatcher* catcher_ = nullptr;
    NounVector recentNouns_;
    BaseNoun* currentNoun_ = nullptr;
    mutable std::recursive_mutex mutex_;
};

} // namespace orvane
