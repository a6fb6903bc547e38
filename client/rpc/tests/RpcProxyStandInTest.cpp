// Every operation the XML-RPC proxy carries out, against the stand-in.

#include "CountingCatcher.h"
#include "ServerTestSupport.h"
#include "StandInProxyFixture.h"
#include "orvane/model/FileInstance.h"
#include "orvane/model/Group.h"
#include "orvane/model/HasRendition.h"
#include "orvane/model/HasRevision.h"
#include "orvane/model/Message.h"
#include "orvane/model/Person.h"
#include "orvane/model/Plugin.h"
#include "orvane/model/RpcError.h"
#include "orvane/model/VovavAroziSignalCatcher.h"
#include "orvane/server/EmailAgent.h"
#include "orvane/server/FilesystemAgent.h"
#include "vestrel/NumberText.h"
#include "vestrel/TextEncoding.h"

#include <algorithm>
#include <functional>

namespace orvane {
namespace {

using testing::makeNoun;
using testing::parameter;
using vestrel::BaseError;
using vestrel::PropertyValue;
using vestrel::Ref;

constexpr const char* kPrefix = "VovavAroziRPCInterface.";

std::string method(const char* name) {
    return std::string(kPrefix) + name;
}

Ref<BaseNoun> storedFile(const char16_t* url) {
    Ref<BaseNoun> file = makeNoun<FileInstance>(url, u"report.odt");
    file->setStringProperty("Path", u"/home/u/report.odt");
    file->setInt64Property("Size", 5000000000LL);
    return file;
}

class RpcProxyTest : public testing::StandInProxyFixture {
protected:
    // The member count of the sender struct of the last mail message sent.
    int sentSenderSize() {
        XmlRpcValue params = lastParams("VovavAroziRPCInterface.addMailMessage");
        XmlRpcEnv env;
        xmlrpc_value* parts[5] = {};
        xmlrpc_decompose_value(env.get(), params.get(), "(SSAAV)", &parts[0], &parts[1], &parts[2],
                               &parts[3], &parts[4]);
        EXPECT_FALSE(env.faultOccurred()) << env.get()->fault_string;
        const int size = parts[1] ? xmlrpc_struct_size(env.get(), parts[1]) : -1;
        for (xmlrpc_value* part : parts) {
            XmlRpcValue::adopt(part);
        }
        return size;
    }
    // A proxy never attached, so that attaching does not detach (and so
    // delete) the catcher it is given.
    void useFreshProxy() { proxy = Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy); }
};

// CR goes out as a character reference and reaches the server; xmlrpc-c's
// parser turns every CR or CR LF of an answer into one line feed, so line
// ends come back as LF, never doubled.
TEST_F(RpcProxyTest, LineEndsComeBackFromTheServerAsLineFeeds) {
    Ref<BaseNoun> file = storedFile(u"file:///home/u/lines.odt");
    ASSERT_EQ(file->setStringProperty("Comment", u"one\r\ntwo\rthree\nfour"), nullptr);
    ASSERT_EQ(proxy->addNoun(file.get(), false), nullptr);
    PropertyValue value;
    ASSERT_EQ(proxy->getNounProperty(file.get(), u"Comment", value), nullptr);
    EXPECT_EQ(value.getString(), u"one\ntwo\nthree\nfour");
}

// Every character reaches the server and comes back as it was, above
// U+FFFF too, which xmlrpc-c alone cannot hold; what is no text at all is
// refused before anything is sent.
TEST_F(RpcProxyTest, EveryCharacterReachesTheServerAndComesBack) {
    struct Case {
        const char* name;
        std::u16string wide; // set as wide text when utf8 is empty
        std::string utf8;
        bool refused;
    };
    const Case cases[] = {
        {"basic plane", u"Gr\u00fc\u00dfe \u20ac \u4e2d\u6587", {}, false},
        {"above U+FFFF", u"Plans \U0001F600 \U0001D11E \U00010000\U0010FFFF", {}, false},
        {"the carrying characters themselves",
         u"\ufdd0\ue03d\ue200 \ufdd0\ufdd0x\ue000",
         {},
         false},
        {"UTF-8 above U+FFFF", {}, "caf\xC3\xA9 \xF0\x9F\x98\x80", false},
        {"lone high surrogate",
         u"a\xD83D"
         u"b",
         {},
         true},
        {"lone low surrogate", u"\xDE00", {}, true},
        {"bytes that are no UTF-8",
         {},
         "a\xFF"
         "b",
         true},
        {"surrogate in three bytes", {}, "\xED\xA0\xBD\xED\xB8\x80", true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string url = u"file:///home/u/text" + vestrel::wideFromInt64(++number);
        Ref<BaseNoun> file = storedFile(url.c_str());
        BaseError* error = c.utf8.empty() ? file->setStringProperty("Comment", c.wide)
                                          : file->setUtf8StringProperty("Comment", c.utf8);
        if (c.refused) {
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->getId(), u"errBuildValue");
            bool has = true;
            ASSERT_EQ(file->hasKey("Comment", has), nullptr);
            EXPECT_FALSE(has);
            continue;
        }
        ASSERT_EQ(error, nullptr);
        const std::u16string expected =
            c.utf8.empty() ? c.wide : vestrel::fromUtf8Strict(c.utf8).value();
        ASSERT_EQ(proxy->addNoun(file.get(), false), nullptr);
        PropertyValue value;
        ASSERT_EQ(proxy->getNounProperty(file.get(), u"Comment", value), nullptr);
        EXPECT_EQ(value.getString(), expected);
        BaseNoun* got = nullptr;
        ASSERT_EQ(proxy->getFullNounByUrl(url, got), nullptr);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->getStringProperty("Comment"), expected);
    }
}

TEST_F(RpcProxyTest, NounsRoundTripThroughTheServer) {
    Ref<BaseNoun> file = storedFile(u"file:///home/u/report.odt");
    ASSERT_EQ(proxy->addNoun(file.get(), false), nullptr);

    bool exists = false;
    EXPECT_EQ(proxy->doesNounExist(file.get(), exists), nullptr);
    EXPECT_TRUE(exists);

    BaseNoun* got = nullptr;
    ASSERT_EQ(proxy->getNoun(file.get(), got), nullptr);
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(got->isFileInstance());
    EXPECT_EQ(got->getInt64Property("Size"), 5000000000LL);

    got = nullptr;
    ASSERT_EQ(proxy->getFullNounByUrl(u"file:///home/u/report.odt", got), nullptr);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->getStringProperty("Path"), u"/home/u/report.odt");

    PropertyValue value;
    ASSERT_EQ(proxy->getNounProperty(file.get(), u"Size", value), nullptr);
    EXPECT_EQ(value.getKind(), PropertyValue::kInt64);
    EXPECT_EQ(value.getInt64(), 5000000000LL);
    EXPECT_EQ(value.getName(), u"Size");
    ASSERT_EQ(proxy->getNounPropertyByUrl(u"file:///home/u/report.odt", u"Name", value), nullptr);
    EXPECT_EQ(value.getString(), u"report.odt");
    ASSERT_EQ(proxy->getNounProperty(file.get(), u"Missing", value), nullptr);
    EXPECT_EQ(value.getKind(), PropertyValue::kNone);

    EXPECT_EQ(proxy->openNoun(file.get()), nullptr);
    Ref<BaseNoun> moved = storedFile(u"file:///home/u/moved.odt");
    ASSERT_EQ(proxy->modifyNoun(u"file:///home/u/report.odt", moved.get()), nullptr);
    EXPECT_EQ(proxy->doesNounExist(file.get(), exists), nullptr);
    EXPECT_FALSE(exists);
    EXPECT_EQ(proxy->moveNounToTrash(moved.get()), nullptr);
    EXPECT_EQ(proxy->doesNounExist(moved.get(), exists), nullptr);
    EXPECT_FALSE(exists);

    ASSERT_EQ(proxy->addNoun(file.get(), true), nullptr);
    EXPECT_EQ(proxy->removeNoun(file.get()), nullptr);
    ASSERT_EQ(proxy->addNoun(file.get(), true), nullptr);
    EXPECT_EQ(proxy->removeAllNouns(), nullptr);
    EXPECT_EQ(proxy->doesNounExist(file.get(), exists), nullptr);
    EXPECT_FALSE(exists);
}

TEST_F(RpcProxyTest, ServerErrorsArriveUnderTheOperationsOwnError) {
    Ref<BaseNoun> unknown = makeNoun<FileInstance>(u"file:///nowhere");
    BaseNoun* got = nullptr;
    BaseError* error = proxy->getNoun(unknown.get(), got);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getCode(), u"com.vestrel.orvane.vovavarozirpcproxy:errGetNoun");
    EXPECT_EQ(error->getSeverity(), vestrel::kSeverityImplement);
    ASSERT_NE(error->getPreviousError(), nullptr);
    EXPECT_EQ(error->getPreviousError()->getId(), u"errNounNotFound");
    EXPECT_EQ(parameter(error->getPreviousError(), u"url"), u"file:///nowhere");
    // Severity 5 lets the server's own error through to the user.
    EXPECT_EQ(error->getSignificantError(), error->getPreviousError());

    scriptFault("VovavAroziRPCInterface.removeAllNouns", "errScripted");
    error = proxy->removeAllNouns();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errRemoveAllNouns");
    BaseError* cause = error->getPreviousError();
    ASSERT_NE(cause, nullptr);
    EXPECT_EQ(cause->getCode(), u"orvane.test:errScripted");
    EXPECT_EQ(cause->getSeverity(), 3);
    EXPECT_EQ(cause->getMessageWithSolution(), u"Scripted fault.");
}

TEST_F(RpcProxyTest, ArgumentErrorsComeBackBeforeAnythingIsSent) {
    Ref<BaseNoun> file = makeNoun<FileInstance>(u"file:///x", u"x");
    BaseNoun* held = file.get();
    BaseError* error = proxy->getNoun(nullptr, held);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errMissingParam");
    error = proxy->addNoun(file.get(), false);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errAddNoun");
    EXPECT_EQ(error->getPreviousError()->getId(), u"errNounIncomplete");
    PropertyValue none;
    error = proxy->setAgentProperty(u"agent:outlook", u"Key", none);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errSetAgentProperty");
    EXPECT_EQ(error->getPreviousError()->getId(), u"errBadTypeFound");
    EXPECT_TRUE(loggedMethods().empty());
}

TEST_F(RpcProxyTest, OperationsTheServerDoesNotOfferAreRefusedLocally) {
    Ref<BaseNoun> message = makeNoun<Message>(u"outlook:/m");
    Ref<BaseNoun> file = makeNoun<FileInstance>(u"file:///f");
    Ref<BaseNoun> group = makeNoun<Group>(u"mailto:g");
    NounVector out;
    NounVector out2;
    BaseNoun* result = nullptr;
    const NounVector messages{message.get()};
    const NounVector files{file.get()};
    const std::vector<std::pair<const char16_t*, std::function<BaseError*()>>> cases = {
        {u"updatePluginStatus",
         [&] {
             Ref<BaseNoun> plugin = makeNoun<Plugin>(u"plugin:p");
             return proxy->updatePluginStatus(static_cast<Plugin*>(plugin.get()), 1);
         }},
        {u"getEmailFolderForMove", [&] { return proxy->getEmailFolderForMove(messages, out); }},
        {u"autoCompleteActiveNoun",
         [&] { return proxy->autoCompleteActiveNoun(file.get(), result); }},
        {u"calculateLikelyNouns", [&] { return proxy->calculateLikelyNouns(file.get(), out); }},
        {u"findNoun", [&] { return proxy->findNoun(file.get(), result); }},
        {u"findNouns", [&] { return proxy->findNouns(file.get(), out); }},
        {u"establishRelationships", [&] { return proxy->establishRelationships({}); }},
        {u"removeRelationship",
         [&] {
             Ref<BaseRelation> r =
                 Ref<BaseRelation>::adopt(new HasRevision(file.get(), message.get()));
             return proxy->removeRelationship(r.get());
         }},
        {u"removeRelationships", [&] { return proxy->removeRelationships({}); }},
        {u"syncRelationships", [&] { return proxy->syncRelationships({}); }},
        {u"createMailTo", [&] { return proxy->createMailTo({group.get()}); }},
        {u"createMailWith", [&] { return proxy->createMailWith(files); }},
        {u"createMailWithToken", [&] { return proxy->createMailWithToken(files); }},
        {u"createMailInResponseTo",
         [&] { return proxy->createMailInResponseTo(static_cast<Message*>(message.get())); }},
        {u"moveMailToMailFolder",
         [&] { return proxy->moveMailToMailFolder(messages, file.get(), out, out2); }},
        {u"moveMailToMailFolders",
         [&] { return proxy->moveMailToMailFolders(messages, {}, out, out2); }},
        {u"moveFilesToFolder",
         [&] { return proxy->moveFilesToFolder(files, file.get(), out, out2); }},
        {u"moveFilesToFolders", [&] { return proxy->moveFilesToFolders(files, {}, out, out2); }},
        {u"breakLink", [&] { return proxy->breakLink(file.get(), 0); }},
        {u"createLink", [&] { return proxy->createLink(file.get(), 0); }},
        {u"createGroup", [&] { return proxy->createGroup(static_cast<Group*>(group.get()), {}); }},
        {u"deleteFiles", [&] { return proxy->deleteFiles(files, out, out2); }},
        {u"deleteMails", [&] { return proxy->deleteMails(messages, out, out2); }},
        {u"copyFileLocally",
         [&] { return proxy->copyFileLocally(static_cast<FileInstance*>(file.get()), result); }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(vestrel::toNarrow(name, 0));
        BaseError* error = call();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->getId(), u"notImplemented");
        EXPECT_EQ(parameter(error, u"name"),
                  std::u16string(u"VovavAroziRPCProxy::") + name + u"()");
    }
    // A failing check comes back as it is, unwrapped.
    BaseError* error = proxy->deleteMails(files, out, out2);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errBadVectorType");
    EXPECT_TRUE(loggedMethods().empty());
}

TEST_F(RpcProxyTest, ActiveNounAndRelationsShapeTheLegend) {
    Ref<BaseNoun> source = storedFile(u"file:///a.odt");
    Ref<BaseNoun> rendition = storedFile(u"file:///a.pdf");
    Ref<BaseRelation> relation =
        Ref<BaseRelation>::adopt(new HasRendition(source.get(), rendition.get()));
    ASSERT_EQ(proxy->establishRelationship(relation.get()), nullptr);
    XmlRpcValue params = lastParams("VovavAroziRPCInterface.establishRelation");
    XmlRpcEnv env;
    const char* type = nullptr;
    xmlrpc_value* sourceStruct = nullptr;
    xmlrpc_value* destinationStruct = nullptr;
    xmlrpc_decompose_value(env.get(), params.get(), "(SSs)", &sourceStruct, &destinationStruct,
                           &type);
    ASSERT_FALSE(env.faultOccurred()) << env.get()->fault_string;
    XmlRpcValue::adopt(sourceStruct);
    XmlRpcValue::adopt(destinationStruct);
    EXPECT_STREQ(type, "Rendition");
    std::free(const_cast<char*>(type));

    BaseNoun* active = nullptr;
    ASSERT_EQ(proxy->setActiveNoun(source.get(), active), nullptr);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->getURL(), u"file:///a.odt");
    EXPECT_TRUE(active->isFileInstance());
    EXPECT_EQ(proxy->clearActiveNoun(source.get()), nullptr);
    EXPECT_EQ(loggedMethods().back(), method("clearActiveNoun"));
}

TEST_F(RpcProxyTest, MailMessagesCarryTheirSenderRecipientsAndAttachments) {
    Ref<BaseNoun> message = makeNoun<Message>(u"outlook:/msg/1", u"Budget");
    message->setStringProperty("Topic", u"budget");
    Ref<BaseNoun> sender = makeNoun<Person>(u"mailto:ann@example.org", u"Ann");
    static_cast<Person*>(sender.get())->setEmailAddress(u"ANN@example.org");
    Ref<BaseNoun> recipient = makeNoun<Person>(u"mailto:bo@example.org", u"Bo");
    static_cast<Person*>(recipient.get())->setEmailAddress(u"bo@example.org");
    Ref<BaseNoun> attachment = storedFile(u"file:///budget.ods");
    ASSERT_EQ(proxy->addMailMessage(static_cast<Message*>(message.get()),
                                    static_cast<Person*>(sender.get()), {recipient.get()},
                                    {attachment.get()}, true),
              nullptr);
    EXPECT_EQ(sentSenderSize(), 4);

    // Without a sender an empty struct takes its place.
    ASSERT_EQ(proxy->addMailMessage(static_cast<Message*>(message.get()), nullptr, {}, {}, false),
              nullptr);
    EXPECT_EQ(sentSenderSize(), 0);
}

TEST_F(RpcProxyTest, AgentsReadAndWriteTheirProperties) {
    std::vector<EmailAgent> mail;
    std::vector<FilesystemAgent> files;
    ASSERT_EQ(proxy->getEmailAgents(mail), nullptr);
    ASSERT_EQ(proxy->getFilesystemAgents(files), nullptr);
    ASSERT_EQ(mail.size(), 1u);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(mail[0].getAgentUrl(), u"agent:outlook");
    EXPECT_EQ(files[0].getAgentUrl(), u"agent:files");
    EmailAgent& agent = mail[0];

    std::vector<std::u16string> profiles;
    EXPECT_EQ(agent.getProfiles(profiles), nullptr);
    EXPECT_EQ(profiles, std::vector<std::u16string>{u"Orvane"});
    std::u16string profile;
    EXPECT_EQ(agent.getDefaultProfile(profile), nullptr);
    EXPECT_EQ(profile, u"Orvane");
    EXPECT_EQ(agent.setTrollProfile(u"Work"), nullptr);
    EXPECT_EQ(agent.getTrollProfile(profile), nullptr);
    EXPECT_EQ(profile, u"Work");

    std::vector<FolderRecord> top;
    ASSERT_EQ(agent.getFoldersOf(nullptr, top), nullptr);
    ASSERT_EQ(top.size(), 1u);
    std::vector<FolderRecord> inner;
    ASSERT_EQ(agent.getFoldersOf(&top[0], inner), nullptr);
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[1].name, u"Sent Items");
    EXPECT_EQ(agent.setTrollFolders(inner), nullptr);
    std::vector<FolderRecord> troll;
    EXPECT_EQ(agent.getTrollFolders(troll), nullptr);
    ASSERT_EQ(troll.size(), 2u);
    EXPECT_EQ(troll[0].entryIdHex, u"0002");

    bool flag = false;
    EXPECT_EQ(agent.isActiveAgent(flag), nullptr);
    EXPECT_TRUE(flag);
    EXPECT_EQ(agent.isEmailClientRunning(flag), nullptr);
    EXPECT_TRUE(flag);
    EXPECT_EQ(agent.setSetupCompleted(true), nullptr);

    PropertyValue big;
    big.setInt64(-5000000000LL);
    ASSERT_EQ(proxy->setAgentProperty(u"agent:outlook", u"Big", big), nullptr);
    PropertyValue back;
    ASSERT_EQ(proxy->getAgentProperty(u"agent:outlook", u"Big", back), nullptr);
    EXPECT_EQ(back.getKind(), PropertyValue::kInt64);
    EXPECT_EQ(back.getInt64(), -5000000000LL);
    EXPECT_EQ(back.getName(), u"Big");

    PropertyValue text;
    text.setString(u"kept \u00e9");
    ASSERT_EQ(proxy->setPersistentAgentProperty(u"agent:files", u"Note", text), nullptr);
    ASSERT_EQ(proxy->getPersistentAgentProperty(u"agent:files", u"Note", back), nullptr);
    EXPECT_EQ(back.getString(), u"kept \u00e9");

    scriptFault("VovavAroziRPCInterface.getAgentProperty", "errScripted");
    profile = u"unchanged";
    EXPECT_NE(agent.getTrollProfile(profile), nullptr);
    EXPECT_EQ(profile, u"unchanged");
}

TEST_F(RpcProxyTest, AStartedTrollReportsItsProgressUntilItIsComplete) {
    std::vector<EmailAgent> mail;
    ASSERT_EQ(proxy->getEmailAgents(mail), nullptr);
    ASSERT_FALSE(mail.empty());
    bool complete = true;
    ASSERT_EQ(mail[0].isTrollComplete(complete), nullptr);
    EXPECT_FALSE(complete);
    ASSERT_EQ(mail[0].startTroll(), nullptr);

    TaskStatusList statuses;
    ASSERT_EQ(proxy->getStatus(statuses), nullptr);
    ASSERT_EQ(statuses.count(), 1);
    EXPECT_EQ(statuses.at(0).getTaskId(), u"troll");
    EXPECT_EQ(statuses.at(0).getAgentUrl(), u"agent:outlook");
    EXPECT_GT(statuses.at(0).getMaxItemCount(), 0);
    // Each poll advances the task; it ends within the seeded number of steps.
    for (int poll = 0; poll < 20 && statuses.count() > 0; ++poll) {
        ASSERT_EQ(proxy->getStatus(statuses), nullptr);
    }
    EXPECT_EQ(statuses.count(), 0);
    ASSERT_EQ(mail[0].isTrollComplete(complete), nullptr);
    EXPECT_TRUE(complete);

    EXPECT_EQ(proxy->setAgentTaskState(u"agent:files", u"troll", 2), nullptr);
}

TEST_F(RpcProxyTest, PluginsAndSyncedUrls) {
    Ref<BaseNoun> plugin = makeNoun<Plugin>(u"plugin:spell", u"Speller");
    ASSERT_EQ(proxy->registerPlugin(static_cast<Plugin*>(plugin.get())), nullptr);
    NounVector plugins;
    ASSERT_EQ(proxy->getPlugins(plugins), nullptr);
    ASSERT_EQ(plugins.size(), 1u);
    EXPECT_EQ(plugins[0]->getClassName(), Plugin::kClassName);
    EXPECT_EQ(plugins[0]->getName(), u"Speller");
    EXPECT_EQ(plugins[0]->referenceCount(), 1);
    BaseNoun::releaseAll(plugins);

    const std::vector<std::u16string> urls = {u"file:///a", u"outlook:/b"};
    ASSERT_EQ(proxy->syncNoun(urls), nullptr);
    XmlRpcValue params = lastParams("VovavAroziRPCInterface.syncNoun");
    XmlRpcEnv env;
    const char* first = nullptr;
    const char* second = nullptr;
    xmlrpc_decompose_value(env.get(), params.get(), "((ss))", &first, &second);
    ASSERT_FALSE(env.faultOccurred()) << env.get()->fault_string;
    EXPECT_STREQ(first, "file:///a");
    EXPECT_STREQ(second, "outlook:/b");
    std::free(const_cast<char*>(first));
    std::free(const_cast<char*>(second));

    // No URLs still asks the server, with an empty array.
    ASSERT_EQ(proxy->syncNoun({}), nullptr);
    params = lastParams("VovavAroziRPCInterface.syncNoun");
    xmlrpc_decompose_value(env.get(), params.get(), "(())");
    EXPECT_FALSE(env.faultOccurred());
}

using testing::CountingCatcher;

TEST_F(RpcProxyTest, AttachingRegistersTheCatcherAndDetachingRemovesIt) {
    int released = 0;
    bool destroyed = false;
    auto catcher = std::make_unique<CountingCatcher>(released, destroyed);
    CountingCatcher* raw = catcher.get();
    useFreshProxy();
    proxy->setSignalCatcher(catcher.release());
    ASSERT_EQ(proxy->attachToInterface(serverUrl().c_str()), nullptr);
    // The server's answer, with the id it gave the catcher, is its struct now.
    bool hasId = false;
    EXPECT_EQ(raw->hasKey("CatcherId", hasId), nullptr);
    EXPECT_TRUE(hasId);
    EXPECT_EQ(loggedMethods().back(), method("registerSignalCatcher"));
    EXPECT_EQ(control("emitSignal", "(i)", 1).get() != nullptr, true);

    EXPECT_EQ(proxy->detachFromInterface(), nullptr);
    EXPECT_EQ(loggedMethods().back(), method("removeSignalCatcher"));
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(proxy->getSignalCatcher(), nullptr);
    EXPECT_FALSE(proxy->isAttached());
}

TEST_F(RpcProxyTest, AFailedRegistrationKeepsTheCatcherAndReleasesIt) {
    int released = 0;
    bool destroyed = false;
    auto catcher = std::make_unique<CountingCatcher>(released, destroyed);
    catcher->setAgentName(u"no.such.Thrower");
    VovavAroziSignalCatcher* raw = catcher.release();
    useFreshProxy();
    proxy->setSignalCatcher(raw);
    BaseError* error = proxy->attachToInterface(serverUrl().c_str());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errAttachToInterface");
    EXPECT_EQ(error->getPreviousError()->getId(), u"errUnknownThrower");
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(proxy->getSignalCatcher(), raw);
    EXPECT_FALSE(proxy->isAttached());
    // The proxy still owns the catcher and frees it when it goes.
    proxy.reset();
    EXPECT_TRUE(destroyed);
}

TEST_F(RpcProxyTest, LivenessFollowsTheServer) {
    bool alive = false;
    EXPECT_EQ(proxy->isAlive(alive), nullptr);
    EXPECT_TRUE(alive);
    EXPECT_EQ(loggedMethods().back(), "Echo.echo");

    scriptFault("Echo.echo", "errScripted");
    alive = true;
    BaseError* error = proxy->isAlive(alive);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errIsAlive");
    EXPECT_FALSE(alive);
}

} // namespace
} // namespace orvane
