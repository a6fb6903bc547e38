#include "orvane/server/VovavAroziProxy.h"

#include "ServerTestSupport.h"
#include "orvane/model/FileInstance.h"
#include "orvane/model/Folder.h"
#include "orvane/model/Group.h"
#include "orvane/model/HasRevision.h"
#include "orvane/model/Message.h"
#include "orvane/model/Person.h"
#include "orvane/model/Plugin.h"
#include "orvane/model/SaveSync.h"
#include "orvane/model/VovavAroziObserver.h"
#include "vestrel/ErrorDefinition.h"
#include "vestrel/ErrorLoaderRegistry.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/TextEncoding.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orvane {
namespace {

using testing::makeNoun;
using testing::parameter;
using vestrel::BaseError;
using vestrel::Ref;

class ServerInterfaceTest : public ::testing::Test {
protected:
    std::u16string recentUrls() {
        NounVector nouns;
        proxy->getRecentNouns(nouns);
        std::u16string urls;
        for (BaseNoun* noun : nouns) {
            urls += (urls.empty() ? u"" : u",") + noun->getURL();
        }
        BaseNoun::releaseAll(nouns);
        return urls;
    }

    vestrel::ReleasePool pool;
    Ref<VovavAroziProxy> proxy = Ref<VovavAroziProxy>::adopt(new VovavAroziProxy);
};

TEST_F(ServerInterfaceTest, TenRecentNounsKeepTheNineNewestAndReleaseTheOldest) {
    Ref<BaseNoun> first = makeNoun<BaseNoun>(u"u0");
    proxy->addRecentNoun(first.get());
    EXPECT_EQ(first->referenceCount(), 2);
    for (int i = 1; i < 10; ++i) {
        proxy->addRecentNoun(
            makeNoun<BaseNoun>(u"u" + vestrel::fromNarrow(std::to_string(i), 0)).get());
    }
    EXPECT_EQ(recentUrls(), u"u9,u8,u7,u6,u5,u4,u3,u2,u1");
    EXPECT_EQ(first->referenceCount(), 1);
}

TEST_F(ServerInterfaceTest, RecentNounSequences) {
    struct Step {
        enum { add, setCurrent, remove } op;
        const char16_t* url; // null for a null noun
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::u16string list;
        std::u16string current; // empty: none
    };
    const std::vector<Case> cases = {
        {"adding a listed noun moves it to the front once",
         {{Step::add, u"a"}, {Step::add, u"b"}, {Step::add, u"a"}},
         u"a,b",
         u""},
        {"adding with a current noun puts the current noun second",
         {{Step::setCurrent, u"c"}, {Step::add, u"o"}},
         u"o,c",
         u""},
        {"a new current noun pushes the old one to the list",
         {{Step::setCurrent, u"a"}, {Step::setCurrent, u"b"}},
         u"a",
         u"b"},
        {"setting no current noun moves the current one to the list",
         {{Step::setCurrent, u"a"}, {Step::setCurrent, u"b"}, {Step::setCurrent, nullptr}},
         u"b,a",
         u""},
        {"a listed noun made current leaves the list",
         {{Step::add, u"a"}, {Step::add, u"b"}, {Step::setCurrent, u"a"}},
         u"b",
         u"a"},
        {"adding the current noun keeps it in the list once",
         {{Step::add, u"x"}, {Step::setCurrent, u"c"}, {Step::add, u"c"}},
         u"c,x",
         u""},
        {"removing takes out every equal entry; null matches nothing",
         {{Step::add, u"a"}, {Step::add, u"b"}, {Step::remove, u"a"}, {Step::remove, nullptr}},
         u"b",
         u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        proxy = Ref<VovavAroziProxy>::adopt(new VovavAroziProxy);
        for (const Step& step : c.steps) {
            Ref<BaseNoun> noun = step.url ? makeNoun<BaseNoun>(step.url) : Ref<BaseNoun>();
            switch (step.op) {
            case Step::add:
                EXPECT_EQ(proxy->addRecentNoun(noun.get()), nullptr);
                break;
            case Step::setCurrent:
                EXPECT_EQ(proxy->setCurrentNoun(noun.get()), nullptr);
                break;
            case Step::remove:
                EXPECT_EQ(proxy->removeRecentNoun(noun.get()), nullptr);
                break;
            }
        }
        EXPECT_EQ(recentUrls(), c.list);
        // Clearing the current noun reveals it at the front of the list.
        proxy->setCurrentNoun(nullptr);
        const std::u16string after = recentUrls();
        EXPECT_EQ(c.current.empty() ? after == c.list : after.starts_with(c.current + u","), true)
            << vestrel::toNarrow(after, 0);
    }
}

struct CheckCase {
    const char* name;
    std::function<BaseError*(VovavAroziProxy&)> call;
    const char16_t* id; // null: no error
    std::u16string nameParam = {};
    std::u16string typeParam = {};
};

TEST_F(ServerInterfaceTest, ArgumentChecks) {
    Ref<BaseNoun> message = makeNoun<Message>(u"outlook:/m", u"subject");
    message->setStringProperty("Topic", u"t");
    Ref<BaseNoun> file = makeNoun<FileInstance>(u"file://a", u"a");
    Ref<BaseNoun> person = makeNoun<Person>(u"mailto:p", u"p");
    Ref<BaseNoun> folder = makeNoun<Folder>(u"outlook:/f", u"f");
    Ref<BaseNoun> group = makeNoun<Group>(u"mailto:g", u"g");
    BaseNoun* held = file.get();
    NounVector out;
    NounVector out2;
    const NounVector messages{message.get()};
    const NounVector mixed{message.get(), file.get()};
    const NounVector people{person.get(), group.get()};
    const NounVector files{file.get()};
    const NounVector folders{folder.get()};
    const NounVector notFolders{folder.get(), file.get()};
    auto noResult = [] { return static_cast<BaseNoun*>(nullptr); };
    const std::vector<CheckCase> cases = {
        {"removeObserver without catcher, null observer",
         [](VovavAroziProxy& p) { return p.removeObserver(nullptr); }, u"errNoSignalCatcher"},
        {"removeObserver without catcher, an observer",
         [](VovavAroziProxy& p) {
             Ref<VovavAroziObserver> o = Ref<VovavAroziObserver>::adopt(new VovavAroziObserver);
             return p.removeObserver(o.get());
         },
         u"errNoSignalCatcher"},
        {"addObserver without catcher",
         [](VovavAroziProxy& p) {
             Ref<VovavAroziObserver> o = Ref<VovavAroziObserver>::adopt(new VovavAroziObserver);
             return p.addObserver(o.get());
         },
         u"errNoSignalCatcher"},
        {"registerPlugin null", [](VovavAroziProxy& p) { return p.registerPlugin(nullptr); },
         u"errMissingParam", u"plugin"},
        {"setActiveNoun null",
         [&](VovavAroziProxy& p) {
             BaseNoun* r = noResult();
             return p.setActiveNoun(nullptr, r);
         },
         u"errMissingParam", u"active noun"},
        {"setActiveNoun result set",
         [&](VovavAroziProxy& p) { return p.setActiveNoun(file.get(), held); },
         u"errDefinedOutputNoun", u"active noun"},
        {"doesNounExist null",
         [](VovavAroziProxy& p) {
             bool exists = false;
             return p.doesNounExist(nullptr, exists);
         },
         u"errMissingParam", u"noun to check"},
        {"getNoun result set", [&](VovavAroziProxy& p) { return p.getNoun(file.get(), held); },
         u"errDefinedOutputNoun", u"noun"},
        {"findNoun result set", [&](VovavAroziProxy& p) { return p.findNoun(file.get(), held); },
         u"errDefinedOutputNoun", u"result noun"},
        {"autoComplete guess set",
         [&](VovavAroziProxy& p) { return p.autoCompleteActiveNoun(file.get(), held); },
         u"errDefinedOutputNoun", u"guess"},
        {"copyFileLocally result set",
         [&](VovavAroziProxy& p) {
             return p.copyFileLocally(static_cast<FileInstance*>(file.get()), held);
         },
         u"errDefinedOutputNoun", u"file"},
        {"getEmailFolderForMove mixed",
         [&](VovavAroziProxy& p) { return p.getEmailFolderForMove(mixed, out); },
         u"errBadVectorType", u"messages", u"Message"},
        {"createMailTo accepts a group as a person",
         [&](VovavAroziProxy& p) { return p.createMailTo(people); }, nullptr},
        {"createMailWith a message", [&](VovavAroziProxy& p) { return p.createMailWith(messages); },
         u"errBadVectorType", u"enclosed", u"FileInstance"},
        {"createMailWithToken a message",
         [&](VovavAroziProxy& p) { return p.createMailWithToken(messages); }, u"errBadVectorType",
         u"token files", u"FileInstance"},
        {"moveMailToMailFolder null folder",
         [&](VovavAroziProxy& p) { return p.moveMailToMailFolder(messages, nullptr, out, out2); },
         u"errMissingParam", u"email folder"},
        {"moveMailToMailFolders a file among folders",
         [&](VovavAroziProxy& p) {
             return p.moveMailToMailFolders(messages, notFolders, out, out2);
         },
         u"errBadVectorType", u"email folder", u"Folder"},
        {"moveFilesToFolder a message",
         [&](VovavAroziProxy& p) { return p.moveFilesToFolder(messages, folder.get(), out, out2); },
         u"errBadVectorType", u"file", u"FileInstance"},
        {"moveFilesToFolders a file among folders",
         [&](VovavAroziProxy& p) { return p.moveFilesToFolders(files, notFolders, out, out2); },
         u"errBadVectorType", u"file system folder", u"Folder"},
        {"breakLink null", [](VovavAroziProxy& p) { return p.breakLink(nullptr, 1); },
         u"errMissingParam", u"target noun"},
        {"createGroup a file among people",
         [&](VovavAroziProxy& p) { return p.createGroup(static_cast<Group*>(group.get()), mixed); },
         u"errBadVectorType", u"people", u"Person"},
        {"deleteMails a file", [&](VovavAroziProxy& p) { return p.deleteMails(files, out, out2); },
         u"errBadVectorType", u"messages", u"Message"},
        {"establishRelationship null",
         [](VovavAroziProxy& p) { return p.establishRelationship(nullptr); }, u"errMissingParam",
         u"relationship"},
        {"clearActiveNoun null", [](VovavAroziProxy& p) { return p.clearActiveNoun(nullptr); },
         u"errMissingParam", u"active noun"},
        {"updatePluginStatus null",
         [](VovavAroziProxy& p) { return p.updatePluginStatus(nullptr, 3); }, u"errMissingParam",
         u"plugin"},
        {"removeNoun null", [](VovavAroziProxy& p) { return p.removeNoun(nullptr); },
         u"errMissingParam", u"noun"},
        {"modifyNoun null noun", [](VovavAroziProxy& p) { return p.modifyNoun(u"old", nullptr); },
         u"errMissingParam", u"noun"},
        {"moveNounToTrash null", [](VovavAroziProxy& p) { return p.moveNounToTrash(nullptr); },
         u"errMissingParam", u"noun"},
        {"openNoun null", [](VovavAroziProxy& p) { return p.openNoun(nullptr); },
         u"errMissingParam", u"noun"},
        {"createLink null", [](VovavAroziProxy& p) { return p.createLink(nullptr, 1); },
         u"errMissingParam", u"target noun"},
        {"deleteFiles a message",
         [&](VovavAroziProxy& p) { return p.deleteFiles(messages, out, out2); },
         u"errBadVectorType", u"file", u"FileInstance"},
        {"createMailInResponseTo null",
         [](VovavAroziProxy& p) { return p.createMailInResponseTo(nullptr); }, u"errMissingParam",
         u"message"},
        {"moveFilesToFolder null folder",
         [&](VovavAroziProxy& p) { return p.moveFilesToFolder(files, nullptr, out, out2); },
         u"errMissingParam", u"file system folder"},
        {"addMailMessage a message among the attachments",
         [&](VovavAroziProxy& p) {
             return p.addMailMessage(static_cast<Message*>(message.get()), nullptr, {}, messages,
                                     false);
         },
         u"errBadVectorType", u"enclosed", u"FileInstance"},
        {"getNounProperty null",
         [](VovavAroziProxy& p) {
             vestrel::PropertyValue v;
             v.setBool(true);
             BaseError* e = p.getNounProperty(nullptr, u"k", v);
             EXPECT_EQ(v.getKind(), vestrel::PropertyValue::kNone);
             return e;
         },
         u"errMissingParam", u"noun"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        BaseError* error = c.call(*proxy);
        if (c.id == nullptr) {
            EXPECT_EQ(error, nullptr);
            continue;
        }
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->getId(), c.id);
        EXPECT_EQ(error->getSeverity(), vestrel::kSeverityImplement);
        EXPECT_EQ(parameter(error, u"name"), c.nameParam);
        EXPECT_EQ(parameter(error, u"type"), c.typeParam);
    }
}

TEST_F(ServerInterfaceTest, OutVectorsAreEmptiedOnlyWhenTheChecksPass) {
    Ref<BaseNoun> message = makeNoun<Message>(u"outlook:/m");
    Ref<BaseNoun> file = makeNoun<FileInstance>(u"file://a");
    NounVector moved{file.get()};
    NounVector failed;
    file->addReference();
    EXPECT_NE(proxy->deleteMails({file.get()}, moved, failed), nullptr);
    EXPECT_EQ(moved.size(), 1u);
    EXPECT_EQ(proxy->deleteMails({message.get()}, moved, failed), nullptr);
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(file->referenceCount(), 1);
}

TEST_F(ServerInterfaceTest, NounCompleteness) {
    struct Case {
        const char* name;
        Ref<BaseNoun> noun;
        const char16_t* type; // null: complete
        const char16_t* property;
    };
    auto withTopic = [](Ref<BaseNoun> noun) {
        noun->setStringProperty("Topic", u"t");
        return noun;
    };
    auto withPath = [](Ref<BaseNoun> noun) {
        noun->setStringProperty("Path", u"/p");
        return noun;
    };
    const std::vector<Case> cases = {
        {"message without topic", makeNoun<Message>(u"outlook:/m", u"s"), u"message", u"Topic"},
        {"message without subject", withTopic(makeNoun<Message>(u"outlook:/m")), u"message",
         u"Subject"},
        {"file without path", makeNoun<FileInstance>(u"file://a", u"a"), u"file", u"Path"},
        {"folder without path", makeNoun<Folder>(u"file://d", u"d"), u"folder", u"Path"},
        {"group without address", makeNoun<Group>(u"mailto:g", u"g"), u"person", u"EmailAddress"},
        {"noun with a name but no URL", makeNoun<BaseNoun>(u"", u"n"), u"noun", u"Url"},
        {"noun without a name", makeNoun<BaseNoun>(u"agent:x"), u"noun", u"Name"},
        {"complete file", withPath(makeNoun<FileInstance>(u"file://a", u"a")), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseError* error = proxy->addNoun(c.noun.get(), false);
        if (c.type == nullptr) {
            EXPECT_EQ(error, nullptr);
            continue;
        }
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->getId(), u"errNounIncomplete");
        EXPECT_EQ(parameter(error, u"type"), c.type);
        EXPECT_EQ(parameter(error, u"property"), c.property);
    }
}

TEST_F(ServerInterfaceTest, MailMessageRecipientsMustBePeople) {
    Ref<BaseNoun> message = makeNoun<Message>(u"outlook:/m", u"s");
    message->setStringProperty("Topic", u"t");
    Ref<BaseNoun> file = makeNoun<FileInstance>(u"file://a", u"a");
    BaseError* error = proxy->addMailMessage(static_cast<Message*>(message.get()), nullptr,
                                             {file.get()}, {}, false);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errBadVectorType");
    EXPECT_EQ(parameter(error, u"name"), u"recipient");
    EXPECT_EQ(parameter(error, u"type"), u"Person");
}

TEST_F(ServerInterfaceTest, SyncedRelationsNeedTheVerySameSourceObject) {
    Ref<BaseNoun> a1 = makeNoun<FileInstance>(u"file://a");
    Ref<BaseNoun> a2 = makeNoun<FileInstance>(u"file://a");
    Ref<BaseNoun> b = makeNoun<FileInstance>(u"file://b");
    Ref<BaseRelation> r1 = Ref<BaseRelation>::adopt(new HasRevision(a1.get(), b.get()));
    Ref<BaseRelation> r2 = Ref<BaseRelation>::adopt(new HasRevision(a2.get(), b.get()));
    Ref<BaseRelation> r3 = Ref<BaseRelation>::adopt(new HasRevision(a1.get(), b.get()));
    Ref<BaseRelation> half = Ref<BaseRelation>::adopt(new SaveSync(a1.get(), nullptr));
    BaseError* error = proxy->syncRelationships({r1.get(), r2.get()});
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errDifferingSyncNouns");
    EXPECT_EQ(proxy->syncRelationships({r1.get(), r3.get()}), nullptr);
    EXPECT_EQ(proxy->syncRelationships({}), nullptr);
    error = proxy->establishRelationships({r1.get(), half.get()});
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errIncompleteRelation");
}

// Records the noun that the by-URL operations hand to the implementation.
class RecordingProxy : public VovavAroziProxy {
public:
    BaseError* getFullNoun(BaseNoun* noun, BaseNoun*&) override {
        asked = Ref<BaseNoun>::retain(noun);
        return nullptr;
    }
    BaseError* getNounProperty(BaseNoun* noun, std::u16string_view,
                               vestrel::PropertyValue&) override {
        asked = Ref<BaseNoun>::retain(noun);
        return nullptr;
    }
    Ref<BaseNoun> asked;
};

TEST_F(ServerInterfaceTest, ByUrlOperationsAskWithANounOfTheUrlsKind) {
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"mailto:someone@example.org", Person::kClassName},
        {u"outlook:/store/msg", Message::kClassName},
        {u"file://tmp/x", FileInstance::kClassName},
        {u"agent:outlook", BaseNoun::kClassName},
    };
    Ref<RecordingProxy> recording = Ref<RecordingProxy>::adopt(new RecordingProxy);
    for (const auto& [url, className] : cases) {
        SCOPED_TRACE(vestrel::toNarrow(url, 0));
        BaseNoun* result = nullptr;
        EXPECT_EQ(recording->getFullNounByUrl(url, result), nullptr);
        ASSERT_TRUE(recording->asked);
        EXPECT_EQ(recording->asked->getClassName(), className);
        EXPECT_EQ(recording->asked->getURL(), url);
        vestrel::PropertyValue value;
        value.setBool(true);
        recording->getNounPropertyByUrl(url, u"Name", value);
        EXPECT_EQ(recording->asked->getClassName(), className);
    }
}

TEST_F(ServerInterfaceTest, StatusRecordsAnswerTheirFixedValues) {
    TaskStatus status;
    EXPECT_EQ(proxy->addStatus(status), 0);
    EXPECT_EQ(proxy->updateStatus(status), -1);
    EXPECT_EQ(proxy->deleteStatus(status), 0);
    bool alive = false;
    EXPECT_EQ(proxy->isAlive(alive), nullptr);
    EXPECT_TRUE(alive);
}

class ErrorFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        vestrel::ErrorLoaderRegistry::destroyInstance();
        folder = std::filesystem::temp_directory_path() /
                 ("orvane-errorfiles-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        vestrel::ErrorLoaderRegistry::destroyInstance();
        std::filesystem::remove_all(folder);
    }
    static std::string packageOf(const std::u16string& fileName) {
        const std::string name = vestrel::toNarrow(fileName, 0);
        return name.substr(0, name.size() - std::string(".usenglish.txt").size());
    }

    vestrel::ReleasePool pool;
    std::filesystem::path folder;
};

TEST_F(ErrorFilesTest, AMissingFileDoesNotStopTheOthers) {
    const auto& names = VovavAroziProxy::errorFileNames();
    ASSERT_EQ(names.size(), 15u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i == 2) {
            continue;
        }
        std::ofstream(folder / vestrel::toNarrow(names[i], 0))
            << "Package " << packageOf(names[i]) << "\nId probe\nCritical t\nNoParamKey text\n";
    }
    Ref<VovavAroziProxy> proxy = Ref<VovavAroziProxy>::adopt(new VovavAroziProxy);
    const std::u16string path = vestrel::fromNarrow(folder.string() + "/", 0);
    BaseError* error = proxy->loadErrorFiles(path);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"couldNotFindFile");
    EXPECT_EQ(parameter(error, u"File"), path + names[2]);
    for (std::size_t i = 0; i < names.size(); ++i) {
        vestrel::ErrorDefinition definition;
        const bool found = vestrel::ErrorLoaderRegistry::instance()->lookup(
            vestrel::fromNarrow(packageOf(names[i]), 0), u"probe", definition);
        EXPECT_EQ(found, i != 2) << packageOf(names[i]);
    }
}

} // namespace
} // namespace orvane
