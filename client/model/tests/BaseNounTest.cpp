#include "orvane/model/BaseNoun.h"

#include "orvane/model/FileInstance.h"
#include "orvane/model/Folder.h"
#include "orvane/model/Group.h"
#include "orvane/model/Message.h"
#include "orvane/model/Person.h"
#include "orvane/model/Plugin.h"
#include "orvane/model/Project.h"
#include "vestrel/Ref.h"
#include "vestrel/ReleasePool.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace orvane {
namespace {

template <class Kind> vestrel::Ref<Kind> make() {
    return vestrel::Ref<Kind>::adopt(new Kind());
}

template <class Kind> vestrel::Ref<BaseNoun> makeNoun() {
    return vestrel::Ref<BaseNoun>::adopt(new Kind());
}

class Nouns : public ::testing::Test {
protected:
    vestrel::ReleasePool pool;
};

const std::u16string kBaseName = u"com.vestrel.orvane.nouns.BaseNoun";
const std::u16string kPersonName = u"com.vestrel.orvane.nouns.Person";
const std::u16string kGroupName = u"com.vestrel.orvane.nouns.Group";

TEST_F(Nouns, EveryKindStartsWithItsChainAndNothingElse) {
    struct Case {
        std::function<vestrel::Ref<BaseNoun>()> make;
        std::u16string type;
        std::u16string title;
        bool message, file, person, project;
    };
    auto chain = [](const char16_t* name) { return std::u16string(name) + u";" + kBaseName; };
    const Case cases[] = {
        {[] { return makeNoun<BaseNoun>(); }, kBaseName, u"BaseNoun {\n", false, false, false,
         false},
        {[] { return makeNoun<Message>(); }, chain(u"com.vestrel.orvane.nouns.MailMessage"),
         u"Message {\n", true, false, false, false},
        {[] { return makeNoun<FileInstance>(); }, chain(u"com.vestrel.orvane.nouns.FileInstance"),
         u"FileInstance {\n", false, true, false, false},
        {[] { return makeNoun<Folder>(); }, chain(u"com.vestrel.orvane.nouns.Folder"),
         u"Folder {\n", false, false, false, false},
        {[] { return makeNoun<Person>(); }, chain(kPersonName.c_str()), u"Person {\n", false, false,
         true, false},
        {[] { return makeNoun<Group>(); }, kGroupName + u";" + kPersonName + u";" + kBaseName,
         u"Group {\n", false, false, true, false},
        {[] { return makeNoun<Plugin>(); }, chain(u"com.vestrel.orvane.nouns.Plugin"),
         u"Plugin {\n", false, false, false, false},
        {[] { return makeNoun<Project>(); }, chain(u"com.vestrel.orvane.nouns.Project"),
         u"Project {\n", false, false, false, true},
    };
    for (const Case& c : cases) {
        vestrel::Ref<BaseNoun> noun = c.make();
        SCOPED_TRACE(std::string(c.title.begin(), c.title.end() - 3));
        EXPECT_EQ(noun->referenceCount(), 1);
        EXPECT_EQ(noun->getPropertyCount(), 1);
        EXPECT_EQ(noun->getType(), c.type);
        EXPECT_TRUE(noun->isClass(noun->getClassName()));
        EXPECT_EQ(noun->isMessage(), c.message);
        EXPECT_EQ(noun->isFileInstance(), c.file);
        EXPECT_EQ(noun->isPerson(), c.person);
        EXPECT_EQ(noun->isProject(), c.project);
        EXPECT_EQ(noun->dump(), c.title + u"  Type => \"" + c.type + u"\"\n}");
    }
}

TEST_F(Nouns, ClassTestMatchesOnlyTheOwnName) {
    auto group = make<Group>();
    EXPECT_TRUE(group->isClass(kGroupName));
    EXPECT_FALSE(group->isClass(kPersonName));
    EXPECT_FALSE(group->isClass(kBaseName));
    EXPECT_FALSE(group->isClass(u"Group"));
}

TEST_F(Nouns, CloneKeepsClassAndChangedType) {
    auto folder = make<Folder>();
    ASSERT_EQ(folder->setPath(u"/home/ann/projects"), nullptr);
    ASSERT_EQ(folder->setType(u"custom;chain"), nullptr);
    BaseNoun* copy = folder->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(dynamic_cast<Folder*>(copy), nullptr);
    EXPECT_EQ(copy->getType(), u"custom;chain");
    EXPECT_EQ(static_cast<Folder*>(copy)->getPath(), u"/home/ann/projects");
    // Its one reference is in the pool.
    EXPECT_EQ(copy->referenceCount(), 1);
    EXPECT_EQ(copy->getHeldCount(), 0);
}

TEST_F(Nouns, GettersGiveDefaultsForMissingOrMistypedProperties) {
    auto noun = make<BaseNoun>();
    ASSERT_EQ(noun->setBoolProperty("Flag", true), nullptr);
    ASSERT_EQ(noun->setInt64Property("MinusOne", -1), nullptr);
    EXPECT_EQ(noun->getInt64Property("Absent"), -1);
    EXPECT_EQ(noun->getIntProperty("Absent"), 0);
    EXPECT_EQ(noun->getIntProperty("MinusOne"), 0);
    EXPECT_EQ(noun->getStringProperty("Flag"), u"");
    EXPECT_EQ(noun->getDoubleProperty("Flag"), -1.0);
    EXPECT_FALSE(noun->getBoolProperty("Absent"));
    EXPECT_EQ(noun->getDateProperty("Flag"), vestrel::DateTime());
    EXPECT_EQ(noun->getPropertyKeyAt(99), "");
    EXPECT_EQ(noun->getPropertyTypeAt(-1), kNounPropertyNone);
}

TEST_F(Nouns, IntPropertyIsStoredAsUnsigned32Bits) {
    auto noun = make<BaseNoun>();
    ASSERT_EQ(noun->setIntProperty("Creator", -2), nullptr);
    EXPECT_EQ(noun->getInt64Property("Creator"), 4294967294LL);
    EXPECT_EQ(noun->getIntProperty("Creator"), -2);
}

TEST_F(Nouns, PropertyTypesFollowTheMemberType) {
    auto noun = make<BaseNoun>();
    noun->setInt64Property("Size", 5);
    noun->setLongProperty("Count", 5);
    noun->setBoolProperty("Flag", true);
    noun->setDoubleProperty("Level", 0.5);
    noun->setDateProperty("When", {2002, 9, 5, 14, 3, 9});
    XmlRpcEnv env;
    XmlRpcValue array = XmlRpcValue::adopt(xmlrpc_array_new(env.get()));
    noun->setProperty("List", array.get());
    const std::pair<const char*, NounPropertyType> cases[] = {
        {"Absent", kNounPropertyNone},   {"Size", kNounPropertyInteger},
        {"Count", kNounPropertyInteger}, {"Flag", kNounPropertyBoolean},
        {"Type", kNounPropertyString},   {"Level", kNounPropertyDouble},
        {"When", kNounPropertyDate},     {"List", kNounPropertyNone},
    };
    for (const auto& [key, type] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(noun->getPropertyType(key), type);
    }
}

TEST_F(Nouns, PropertiesAsNamedValuesRoundTrip) {
    auto noun = make<BaseNoun>();
    noun->setInt64Property("Size", 5000000000LL);
    noun->setBoolProperty("Flag", true);
    noun->setStringProperty("Name", u"report");
    noun->setDateProperty("When", {2002, 9, 5, 14, 3, 9});
    const vestrel::ValueList list = noun->getProperties();
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list.itemAt(0).getName(), u"Type");
    EXPECT_EQ(list.itemAt(1).getName(), u"Size");
    EXPECT_EQ(list.itemAt(1).getInt64(), 5000000000LL);

    auto other = make<BaseNoun>();
    other->setProperties(list);
    EXPECT_EQ(other->getProperties().toText(0), list.toText(0));
    EXPECT_EQ(other->getPropertyValue("Size").getInt64(), 5000000000LL);
    EXPECT_EQ(other->getPropertyValue("Absent").getKind(), vestrel::PropertyValue::kNone);
}

TEST_F(Nouns, ValueOfKindNoneStoresNothing) {
    auto noun = make<BaseNoun>();
    vestrel::PropertyValue none;
    none.setName(u"Nothing");
    noun->setPropertyValue(none);
    EXPECT_EQ(noun->getPropertyCount(), 1);
    EXPECT_FALSE(noun->hasProperty("Nothing"));
}

TEST_F(Nouns, ControlCharactersInANamedValueKeyBecomeQuestionMarks) {
    auto noun = make<BaseNoun>();
    vestrel::PropertyValue value;
    value.setName(u"a\u0001b\u00e9");
    value.setBool(true);
    noun->setPropertyValue(value);
    EXPECT_TRUE(noun->getBoolProperty("a?b?"));
}

TEST_F(Nouns, SameNounComparesUrlsThenNames) {
    auto withUrl = [](const char16_t* url, const char16_t* name) {
        auto noun = make<FileInstance>();
        if (url != nullptr) {
            noun->setURL(url);
        }
        if (name != nullptr) {
            noun->setName(name);
        }
        return noun;
    };
    auto a = withUrl(u"file:///a", u"one");
    auto b = withUrl(u"file:///a", u"two");
    auto c = withUrl(u"file:///c", u"one");
    auto d = withUrl(nullptr, nullptr);
    auto e = withUrl(nullptr, nullptr);
    auto f = withUrl(nullptr, u"one");
    auto g = withUrl(nullptr, u"one");
    auto message = make<Message>();
    message->setURL(u"file:///a");
    EXPECT_TRUE(a->isSameNoun(b.get()));
    EXPECT_FALSE(a->isSameNoun(c.get()));
    EXPECT_FALSE(d->isSameNoun(e.get()));
    EXPECT_TRUE(d->isSameNoun(d.get()));
    EXPECT_TRUE(f->isSameNoun(g.get()));
    // Without a URL on both sides the names decide.
    EXPECT_TRUE(a->isSameNoun(f.get()));
    EXPECT_TRUE(a->isSameNoun(message.get()));
    EXPECT_FALSE(a->isSameNoun(nullptr));
}

TEST_F(Nouns, ReleaseAllDropsOneReferenceEach) {
    auto kept = make<Person>();
    NounVector nouns{kept.get(), new Person()};
    kept->addReference();
    BaseNoun::releaseAll(nouns);
    EXPECT_TRUE(nouns.empty());
    EXPECT_EQ(kept->referenceCount(), 1);
}

TEST_F(Nouns, KindAccessors) {
    auto person = make<Person>();
    ASSERT_EQ(person->setEmailAddress(u"Ann.Smith@Example.COM"), nullptr);
    EXPECT_EQ(person->getEmailAddress(), u"ann.smith@example.com");
    person->setStringProperty("EmailAddress", u"Mixed@Case");
    EXPECT_EQ(person->getEmailAddress(), u"Mixed@Case");

    auto message = make<Message>();
    EXPECT_FALSE(message->hasSubject());
    ASSERT_EQ(message->setSubject(u"Budget"), nullptr);
    EXPECT_EQ(message->getName(), u"Budget");
    EXPECT_EQ(message->hasSubject(), message->hasName());

    auto file = make<FileInstance>();
    EXPECT_EQ(file->getSize(), -1);
    EXPECT_EQ(file->getCreator(), 0);
    ASSERT_EQ(file->setCreator(-1), nullptr);
    EXPECT_EQ(file->getInt64Property("Creator"), 4294967295LL);
    ASSERT_EQ(file->setHowRelated(u"revision"), nullptr);
    EXPECT_TRUE(file->hasProperty("HowRelated.tmp"));
}

TEST_F(Nouns, ProjectPointsAtANoun) {
    auto message = make<Message>();
    message->setURL(u"outlook:/00AB");
    message->setSubject(u"Budget");
    auto project = make<Project>();
    project->setNounPath(u"/old/path");
    project->setNoun(*message);
    EXPECT_EQ(project->getNounType(), message->getType());
    EXPECT_EQ(project->getNounUrl(), u"outlook:/00AB");
    EXPECT_EQ(project->getNounName(), u"Budget");
    EXPECT_EQ(project->getNounPath(), u"/old/path");

    auto fresh = make<Project>();
    fresh->setNoun(*message);
    EXPECT_FALSE(fresh->hasNounPath());
    EXPECT_EQ(fresh->getPropertyCount(), 4);

    auto file = make<FileInstance>();
    file->setPath(u"/home/ann/a.txt");
    fresh->setNoun(*file);
    EXPECT_EQ(fresh->getNounPath(), u"/home/ann/a.txt");
    EXPECT_EQ(fresh->getNounUrl(), u"");
}

// Every kind, filled with the awkward values, copies exactly.
TEST_F(Nouns, CloneOfEveryKindIsExact) {
    const std::u16string big(600 * 1024, u'b');
    std::vector<vestrel::Ref<BaseNoun>> nouns = {
        makeNoun<BaseNoun>(), makeNoun<Message>(), makeNoun<FileInstance>(), makeNoun<Folder>(),
        makeNoun<Person>(),   makeNoun<Group>(),   makeNoun<Plugin>(),       makeNoun<Project>()};
    for (auto& noun : nouns) {
        const std::u16string type = noun->getType();
        SCOPED_TRACE(std::string(type.begin(), type.end()));
        noun->setName(u"line one\rline two \u0001 \U0001F600");
        noun->setURL(u"file:///home/ann/r%C3%A9sum%C3%A9.txt");
        noun->setDateProperty("Date", {1066, 10, 14, 9, 0, 0});
        noun->setInt64Property("Size", 5000000000LL);
        noun->setStringProperty("BodyText", big);
        BaseNoun* copy = noun->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getClassName(), noun->getClassName());
        EXPECT_EQ(copy->dump(), noun->dump());
        EXPECT_EQ(copy->getName(), u"line one\rline two \ufffd \U0001F600");
        EXPECT_EQ(copy->getDateProperty("Date"), (vestrel::DateTime{1066, 10, 14, 9, 0, 0}));
        EXPECT_EQ(copy->getStringProperty("BodyText").size(), big.size());
    }
}

} // namespace
} // namespace orvane
