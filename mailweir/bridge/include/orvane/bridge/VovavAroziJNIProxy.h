#pragma once

// The server interface from inside the data server's own process: every
// operation the crawler uses calls the server's Java interface object
// directly, turning native nouns and values into Java ones and back.
// Operations the crawler never needs answer "not implemented" after their
// argument checks.

#include "orvane/bridge/JBaseNoun.h"
#include "orvane/bridge/JStringCache.h"
#include "orvane/bridge/JVovavAroziInterface.h"
#include "orvane/bridge/StatusProfile.h"
#include "orvane/jni/javaenv/ThreadsafeJNIEnv.h"
#include "orvane/mailweir/CrawlerProxy.h"

#include <memory>

namespace orvane {

class VovavAroziJNIProxy : public CrawlerProxy {
public:
    // Makes the Java string cache and fetches the server's interface object;
    // throws the vestrel::BaseError* of a Java failure, releasing what was
    // already built.
    VovavAroziJNIProxy();
    ~VovavAroziJNIProxy() override;

    // Empties the Java cache of person nouns (at the end of every crawl).
    void clearStringCache() override;

    // The Java agent the status operations report to (a global reference is
    // taken; null lets go of it). While none is set they answer without a
    // Java call: 0 for add and delete, -1 for update.
    void setAgentObject(jobject agent);

    vestrel::BaseError* getAgentProperty(std::u16string_view agentUrl, std::u16string_view key,
                                         vestrel::PropertyValue& value) override;
    vestrel::BaseError* setAgentProperty(std::u16string_view agentUrl, std::u16string_view key,
                                         const vestrel::PropertyValue& value) override;
    vestrel::BaseError* getPersistentAgentProperty(std::u16string_view agentUrl,
                                                   std::u16string_view key,
                                                   vestrel::PropertyValue& value) override;
    vestrel::BaseError* setPersistentAgentProperty(std::u16string_view agentUrl,
                                                   std::u16string_view key,
                                                   const vestrel::PropertyValue& value) override;
    vestrel::BaseError* setActiveNoun(BaseNoun* noun, BaseNoun*& result) override;
    vestrel::BaseError* doesNounExist(BaseNoun* noun, bool& exists) override;
    vestrel::BaseError* getEmailAgents(std::vector<EmailAgent>& agents) override;
    vestrel::BaseError* getFilesystemAgents(std::vector<FilesystemAgent>& agents) override;
    vestrel::BaseError* getNoun(BaseNoun* noun, BaseNoun*& result) override;
    vestrel::BaseError* getFullNoun(BaseNoun* noun, BaseNoun*& result) override;
    vestrel::BaseError* getNounProperty(BaseNoun* noun, std::u16string_view key,
                                        vestrel::PropertyValue& value) override;
    vestrel::BaseError* addNoun(BaseNoun* noun, bool forceUpdate) override;
    vestrel::BaseError* removeNoun(BaseNoun* noun) override;
    vestrel::BaseError* removeAllNouns() override;
    vestrel::BaseError* moveNounToTrash(BaseNoun* noun) override;
    vestrel::BaseError* addMailMessage(Message* message, Person* sender,
                                       const NounVector& recipients, const NounVector& attachments,
                                       bool forceUpdate) override;
    vestrel::BaseError* openNoun(BaseNoun* noun) override;
    vestrel::BaseError* syncNoun(std::span<const std::u16string> urls) override;
    std::int32_t addStatus(const TaskStatus& status) override;
    std::int32_t updateStatus(const TaskStatus& status) override;
    std::int32_t deleteStatus(const TaskStatus& status) override;

    vestrel::BaseError* registerPlugin(Plugin* plugin) override;
    vestrel::BaseError* updatePluginStatus(Plugin* plugin, std::int32_t status) override;
    vestrel::BaseError* getFullLegendData(LegendDataProcessor* processor) override;
    vestrel::BaseError* clearActiveNoun(BaseNoun* noun) override;
    vestrel::BaseError* getRecentNouns(NounVector& nouns) override;
    vestrel::BaseError* getEmailFolderForMove(const NounVector& messages,
                                              NounVector& folders) override;
    vestrel::BaseError* autoCompleteActiveNoun(BaseNoun* noun, BaseNoun*& guess) override;
    vestrel::BaseError* calculateLikelyNouns(BaseNoun* noun, NounVector& nouns) override;
    vestrel::BaseError* findNoun(BaseNoun* noun, BaseNoun*& result) override;
    vestrel::BaseError* findNouns(BaseNoun* noun, NounVector& nouns) override;
    vestrel::BaseError* getPlugins(NounVector& plugins) override;
    vestrel::BaseError* modifyNoun(std::u16string_view previousLocation, BaseNoun* noun) override;
    vestrel::BaseError* establishRelationship(BaseRelation* relation) override;
    vestrel::BaseError* establishRelationships(const RelationVector& relations) override;
    vestrel::BaseError* removeRelationship(BaseRelation* relation) override;
    vestrel::BaseError* removeRelationships(const RelationVector& relations) override;
    vestrel::BaseError* syncRelationships(const RelationVector& relations) override;
    vestrel::BaseError* createMailTo(const NounVector& people) override;
    vestrel::BaseError* createMailWith(const NounVector& enclosed) override;
    vestrel::BaseError* createMailWithToken(const NounVector& tokenFiles) override;
    vestrel::BaseError* createMailInResponseTo(Message* message) override;
    vestrel::BaseError* moveMailToMailFolder(const NounVector& messages, BaseNoun* folder,
                                             NounVector& moved, NounVector& failed) override;
    vestrel::BaseError* moveMailToMailFolders(const NounVector& messages, const NounVector& folders,
                                              NounVector& moved, NounVector& failed) override;
    vestrel::BaseError* moveFilesToFolder(const NounVector& files, BaseNoun* folder,
                                          NounVector& moved, NounVector& failed) override;
    vestrel::BaseError* moveFilesToFolders(const NounVector& files, const NounVector& folders,
                                           NounVector& moved, NounVector& failed) override;
    vestrel::BaseError* breakLink(BaseNoun* target, std::int32_t value) override;
    vestrel::BaseError* createLink(BaseNoun* target, std::int32_t value) override;
    vestrel::BaseError* createGroup(Group* group, const NounVector& people) override;
    vestrel::BaseError* deleteFiles(const NounVector& files, NounVector& deleted,
                                    NounVector& failed) override;
    vestrel::BaseError* deleteMails(const NounVector& messages, NounVector& deleted,
                                    NounVector& failed) override;
    vestrel::BaseError* copyFileLocally(FileInstance* file, BaseNoun*& result) override;

private:
    // The server object, or the error to answer when there is none.
    vestrel::BaseError* requireInterface() const;
    vestrel::BaseError* readProperty(bool persistent, std::u16string_view agentUrl,
                                     std::u16string_view key, vestrel::PropertyValue& value);
    vestrel::BaseError* writeProperty(bool persistent, std::u16string_view agentUrl,
                                      std::u16string_view key, const vestrel::PropertyValue& value);
    vestrel::BaseError* fetchNoun(bool full, BaseNoun* noun, BaseNoun*& result);
    // The message and its people in one block, where the server offers it.
    vestrel::BaseError* addPackedMailMessage(Message& message, Person* sender,
                                             const NounVector& recipients,
                                             const NounVector& attachments, bool forceUpdate);
    // The Java person of a noun, from the cache by URL or built and cached.
    std::unique_ptr<JBaseNoun> cachedPerson(BaseNoun& person);
    std::int32_t reportStatus(const TaskStatus& status, const char* method, const char* signature,
                              StatusProfile profile, std::int32_t withoutAgent);

    std::unique_ptr<JStringCache> stringCache_;
    std::unique_ptr<ThreadsafeJNIEnv> env_;
    std::unique_ptr<JVovavAroziInterface> vovavArozi_;
    jobject agentObject_ = nullptr;
    bool packsMail_ = true;

protected:
    // For tests of the proxy without a server object.
    struct WithoutInterface {};
    explicit VovavAroziJNIProxy(WithoutInterface);
    // For tests of the messages handed over as Java nouns, as to a server
    // that takes no packed ones.
    struct AsJavaNouns {};
    explicit VovavAroziJNIProxy(AsJavaNouns);
};

} // namespace orvane
