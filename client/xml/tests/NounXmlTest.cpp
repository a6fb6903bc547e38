#include "orvane/xml/NounXml.h"

#include "orvane/model/FileInstance.h"
#include "orvane/model/Folder.h"
#include "orvane/model/Group.h"
#include "orvane/model/Message.h"
#include "orvane/model/Person.h"
#include "orvane/model/Plugin.h"
#include "orvane/model/Project.h"
#include "orvane/xml/XmlStream.h"
#include "vestrel/Ref.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/TextEncoding.h"

#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace orvane {
namespace {

const std::string kPersonChain =
    "com.vestrel.orvane.nouns.Person;com.vestrel.orvane.nouns.BaseNoun";
const std::u16string kMessageName = u"com.vestrel.orvane.nouns.MailMessage";

template <class Kind> vestrel::Ref<BaseNoun> makeNoun() {
    return vestrel::Ref<BaseNoun>::adopt(new Kind());
}

class NounXmlText : public ::testing::Test {
protected:
    ~NounXmlText() override { BaseNoun::releaseAll(read); }

    vestrel::ReleasePool pool;
    NounVector read;
};

std::u16string idOf(vestrel::BaseError* error) {
    return error ? error->getId() : u"(none)";
}

TEST_F(NounXmlText, PersonIsWrittenWithoutAnyWhitespace) {
    auto person = vestrel::Ref<Person>::adopt(new Person());
    person->setEmailAddress(u"Ann@Example.com");
    const std::string expected = "<noun><type>" + kPersonChain +
                                 "</type><property><key>EmailAddress</key><str>ann@example.com"
                                 "</str></property></noun>";
    std::string text;
    ASSERT_EQ(nounToXmlText(*person, text), nullptr);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(measureNounXml(*person), expected.size());

    // The body is exactly what lies between the two "noun" tags.
    std::ostringstream body;
    ASSERT_EQ(writeNounBodyXml(body, *person), nullptr);
    EXPECT_EQ(body.str(), expected.substr(6, expected.size() - 6 - 7));
}

TEST_F(NounXmlText, EmptyVector) {
    std::string text;
    ASSERT_EQ(nounsToXmlText({}, text), nullptr);
    EXPECT_EQ(text, "<noun-vector></noun-vector>");
    EXPECT_EQ(text.size(), 27u);
    ASSERT_EQ(xmlTextToNouns(text, read), nullptr);
    EXPECT_TRUE(read.empty());
}

TEST_F(NounXmlText, LargeSizesComeBackWhole) {
    auto message = vestrel::Ref<Message>::adopt(new Message());
    message->setSize(5000000000LL);
    std::string text;
    ASSERT_EQ(nounToXmlText(*message, text), nullptr);
    BaseNoun* noun = nullptr;
    ASSERT_EQ(xmlTextToNoun(text, noun), nullptr);
    EXPECT_EQ(static_cast<Message*>(noun)->getSize(), 5000000000LL);
}

TEST_F(NounXmlText, ChainIsEscapedSoItCannotAddProperties) {
    auto noun = makeNoun<BaseNoun>();
    noun->setType(u"x</type><property><key>Injected</key><str>1</str></property><type>");
    std::string text;
    ASSERT_EQ(nounToXmlText(*noun, text), nullptr);
    EXPECT_EQ(text.find("<key>Injected"), std::string::npos);
    BaseNoun* back = nullptr;
    ASSERT_EQ(xmlTextToNoun(text, back), nullptr);
    EXPECT_FALSE(back->hasProperty("Injected"));
    EXPECT_EQ(back->getPropertyCount(), 1);
}

TEST_F(NounXmlText, HandWrittenTexts) {
    struct Case {
        const char* name;
        std::string text;
        std::u16string className;
        std::vector<std::pair<const char*, std::u16string>> strings;
    };
    const Case cases[] = {
        {"unknown class before the message",
         "<noun><type>com.example.Mail;" + std::string(kMessageName.begin(), kMessageName.end()) +
             "</type></noun>",
         kMessageName,
         {}},
        {"whitespace between elements",
         "<noun>\n  <type>com.vestrel.orvane.nouns.Folder</type>\n  <property>\n    "
         "<key>Path</key>\n    <str> /a b </str>\n  </property>\r\n</noun>",
         u"com.vestrel.orvane.nouns.Folder",
         {{"Path", u" /a b "}}},
        {"order kept, repeated key keeps the last",
         "<noun><type>com.vestrel.orvane.nouns.BaseNoun</type>"
         "<property><key>URL</key><str>u1</str></property>"
         "<property><key>Name</key><str>n</str></property>"
         "<property><key>URL</key><str>u2</str></property></noun>",
         u"com.vestrel.orvane.nouns.BaseNoun",
         {{"URL", u"u2"}, {"Name", u"n"}}},
        {"characters above U+FFFF",
         "<noun><type>com.vestrel.orvane.nouns.Folder</type>"
         "<property><key>Name</key><str>\xF0\x9F\x98\x80 \xEF\xB7\x90</str>"
         "</property></noun>",
         u"com.vestrel.orvane.nouns.Folder",
         {{"Name", u"\U0001F600 \ufdd0"}}},
        {"bytes that are no UTF-8 in the writer's own form",
         "<noun><type>com.vestrel.orvane.nouns.Folder</type>"
         "<property><key>Name</key><str>a\xFF"
         "b</str></property></noun>",
         u"com.vestrel.orvane.nouns.Folder",
         {{"Name", u"a\ufffd"
                   u"b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseNoun* noun = nullptr;
        ASSERT_EQ(xmlTextToNoun(c.text, noun), nullptr);
        EXPECT_EQ(noun->getClassName(), c.className);
        for (const auto& [key, value] : c.strings) {
            EXPECT_EQ(noun->getStringProperty(key), value) << key;
        }
    }
    BaseNoun* noun = nullptr;
    ASSERT_EQ(xmlTextToNoun(cases[2].text, noun), nullptr);
    EXPECT_EQ(noun->getPropertyKeyAt(1), "URL");
    EXPECT_EQ(noun->getPropertyKeyAt(2), "Name");
    EXPECT_EQ(noun->getType(), u"com.vestrel.orvane.nouns.BaseNoun");
    ASSERT_EQ(xmlTextToNoun(cases[0].text, noun), nullptr);
    EXPECT_EQ(noun->getType(), kMessageName + u";com.vestrel.orvane.nouns.BaseNoun");
}

TEST_F(NounXmlText, BrokenTextsKeepTheNounsBeforeThem) {
    const std::string good = "<noun><type>com.vestrel.orvane.nouns.Person</type>"
                             "<property><key>Name</key><str>Ann</str></property></noun>";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::u16string> ids;
        std::size_t kept;
    };
    const Case cases[] = {
        {"noun not closed",
         "<noun-vector>" + good +
             "<noun><type>com.vestrel.orvane.nouns.Person</type>"
             "<property><key>Name</key><str>Bo</str></property>",
         {u"errEndOfStream", u"errXmlTagNotFound"},
         1},
        {"vector not closed", "<noun-vector>" + good, {u"errXmlTagNotFound"}, 1},
        {"not a vector", "<nouns>" + good + "</nouns>", {u"errExpectedTag"}, 0},
        {"no tag at all", "plain text", {u"errXmlTagNotFound"}, 0},
        {"type missing",
         "<noun-vector><noun><name>x</name></noun></noun-vector>",
         {u"errExpectedTag"},
         0},
        {"bad bool",
         "<noun-vector>" + good + good +
             "<noun><type>t</type><property><key>b</key><bool>yes</bool></property></noun>"
             "</noun-vector>",
         {u"errUnknownPropertyValue"},
         2},
        {"infinite double",
         "<noun-vector>" + good +
             "<noun><type>t</type><property><key>f</key><fpt>inf</fpt></property></noun>"
             "</noun-vector>",
         {u"errCannotRead"},
         1},
        {"NaN double",
         "<noun-vector>" + good +
             "<noun><type>t</type><property><key>f</key><fpt>-nan</fpt></property></noun>"
             "</noun-vector>",
         {u"errCannotRead"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NounVector nouns;
        vestrel::BaseError* error = xmlTextToNouns(c.text, nouns);
        const std::u16string id = idOf(error);
        EXPECT_NE(std::find(c.ids.begin(), c.ids.end(), id), c.ids.end())
            << std::string(id.begin(), id.end());
        EXPECT_EQ(nouns.size(), c.kept);
        for (BaseNoun* noun : nouns) {
            EXPECT_EQ(noun->getName(), u"Ann");
        }
        BaseNoun::releaseAll(nouns);
    }
}

TEST_F(NounXmlText, VectorAppendsWithOneReferenceEach) {
    auto first = makeNoun<Person>();
    auto second = makeNoun<Folder>();
    std::string text;
    ASSERT_EQ(nounsToXmlText({first.get(), second.get()}, text), nullptr);
    EXPECT_EQ(text.size(), measureNounVectorXml({first.get(), second.get()}));
    read.push_back(makeNoun<Plugin>().release());
    ASSERT_EQ(xmlTextToNouns(text, read), nullptr);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_TRUE(read[1]->isPerson());
    EXPECT_EQ(read[2]->getClassName(), u"com.vestrel.orvane.nouns.Folder");
    pool.drain();
    EXPECT_EQ(read[1]->referenceCount(), 1);
}

// Every kind, filled with awkward values, comes back from noun XML with the
// same class and properties.
TEST_F(NounXmlText, EveryKindRoundTrips) {
    const std::u16string big(600 * 1024, u'q');
    const std::vector<vestrel::Ref<BaseNoun>> nouns = {
        makeNoun<BaseNoun>(), makeNoun<Message>(), makeNoun<FileInstance>(), makeNoun<Folder>(),
        makeNoun<Person>(),   makeNoun<Group>(),   makeNoun<Plugin>(),       makeNoun<Project>()};
    NounVector vector;
    for (const auto& noun : nouns) {
        noun->setName(u"a<b>&\"c' \r\n\u0001 \U0001F600 \ufdd0 caf\u00e9");
        noun->setURL(u"file:///home/ann/x.txt");
        noun->setDateProperty("Date", {1066, 10, 14, 9, 0, 0});
        noun->setInt64Property("Size", -5000000000LL);
        noun->setIntProperty("Creator", -2);
        noun->setBoolProperty("BeenRead", true);
        noun->setStringProperty("BodyText", big);
        noun->setDoubleProperty("Level", 0.5);
        vector.push_back(noun.get());
    }
    std::string text;
    ASSERT_EQ(nounsToXmlText(vector, text), nullptr);
    ASSERT_EQ(xmlTextToNouns(text, read), nullptr);
    ASSERT_EQ(read.size(), nouns.size());
    for (std::size_t i = 0; i < nouns.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i]->getClassName(), nouns[i]->getClassName());
        EXPECT_EQ(read[i]->dump(), nouns[i]->dump());
        EXPECT_EQ(read[i]->getName(), u"a<b>&\"c' \r\n\ufffd \U0001F600 \ufdd0 caf\u00e9");
        EXPECT_EQ(read[i]->getIntProperty("Creator"), -2);
    }
}

// Text in the writer's own form is read without the stream reader; both
// must make the same nouns, whatever the keys and values hold, and a noun
// in another form part-way through the vector is read all the same.
TEST_F(NounXmlText, TheWritersFormReadsAsTheStreamReaderReadsIt) {
    std::mt19937 random(20240611);
    auto pick = [&random](int below) { return static_cast<int>(random() % below); };
    const char16_t alphabet[] = u"aZ09 <>&\"';\r\n\t\u00e9\u20ac\U0001F600\u0001\u007f";
    const int letters = static_cast<int>(std::size(alphabet)) - 1;
    auto text = [&](int length) {
        std::u16string out;
        for (int n = length; n > 0; --n) {
            out += alphabet[pick(letters)];
        }
        return out;
    };
    std::vector<vestrel::Ref<BaseNoun>> nouns;
    NounVector vector;
    for (int i = 0; i < 200; ++i) {
        auto noun = i % 2 ? makeNoun<Message>() : makeNoun<Person>();
        for (int p = pick(8); p > 0; --p) {
            const std::string key =
                pick(4) == 0 ? vestrel::toNarrow(text(3), 0) : "K" + std::to_string(p);
            switch (pick(5)) {
            case 0:
                noun->setBoolProperty(key.c_str(), pick(2) == 1);
                break;
            case 1:
                noun->setInt64Property(key.c_str(), static_cast<std::int64_t>(random()) *
                                                        (pick(2) ? -1 : 1) * (1LL << pick(40)));
                break;
            case 2:
                noun->setDoubleProperty(key.c_str(),
                                        std::ldexp(static_cast<double>(random()), -20));
                break;
            case 3:
                noun->setDateProperty(key.c_str(), {1000 + pick(9000), 1 + pick(12), 1 + pick(28),
                                                    pick(24), pick(60), pick(60)});
                break;
            default:
                noun->setStringProperty(key.c_str(), text(pick(12)));
                break;
            }
        }
        vector.push_back(noun.get());
        nouns.push_back(noun);
    }
    std::string written;
    ASSERT_EQ(nounsToXmlText(vector, written), nullptr);
    // A noun in a hand-written form half-way.
    const std::size_t middle = written.find("<noun>", written.size() / 2);
    written.insert(middle, "<noun> <type>com.vestrel.orvane.nouns.Folder</type></noun>");

    ASSERT_EQ(xmlTextToNouns(written, read), nullptr);
    std::istringstream stream(written);
    NounVector streamRead;
    ASSERT_EQ(readNounVectorXml(stream, streamRead), nullptr);
    ASSERT_EQ(read.size(), streamRead.size());
    ASSERT_EQ(read.size(), nouns.size() + 1);
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i]->getClassName(), streamRead[i]->getClassName()) << i;
        EXPECT_EQ(read[i]->dump(), streamRead[i]->dump()) << i;
    }
    BaseNoun::releaseAll(streamRead);
}

// For random property lists the reader takes exactly the measured number of
// bytes from the written text, and the list reads back unchanged.
TEST_F(NounXmlText, MeasureEqualsWrittenLengthForRandomProperties) {
    std::mt19937 random(20021205);
    auto pick = [&random](int below) { return static_cast<int>(random() % below); };
    const char16_t alphabet[] = u"aZ09 <>&\"';\r\n\t\u00e9\u20ac\U0001F600\u0001";
    const int letters = static_cast<int>(std::size(alphabet)) - 1;
    for (int round = 0; round < 300; ++round) {
        vestrel::ValueList list;
        const int count = pick(12);
        for (int i = 0; i < count; ++i) {
            vestrel::PropertyValue value;
            value.setName(u"k" + std::u16string(1, alphabet[pick(letters)]) +
                          std::u16string(1, u'0' + i % 10));
            switch (pick(6)) {
            case 0:
                value.setBool(pick(2) == 1);
                break;
            case 1:
                value.setInt64(static_cast<std::int64_t>(random()) * (pick(2) ? -1 : 1) *
                               (1LL << pick(32)));
                break;
            case 2:
                value.setDouble(std::ldexp(static_cast<double>(random()), pick(80) - 40));
                break;
            case 3: {
                std::u16string text;
                for (int n = pick(20); n > 0; --n) {
                    text += alphabet[pick(letters)];
                }
                value.setString(text);
                break;
            }
            case 4:
                value.setDate(
                    {1000 + pick(9000), 1 + pick(12), 1 + pick(28), pick(24), pick(60), pick(60)});
                break;
            default:
                value.setNone();
                break;
            }
            list.append(value);
        }
        std::ostringstream stream;
        ASSERT_EQ(writeProperties(stream, list), nullptr);

        // A tag after the properties, so the reader stops exactly at their
        // end.
        std::istringstream back(stream.str() + "<end/>");
        vestrel::ValueList readList;
        ASSERT_EQ(readProperties(back, readList), nullptr);
        EXPECT_EQ(xmlReadOffset(back), static_cast<std::int64_t>(measureProperties(list)))
            << "round " << round;
        std::ostringstream again;
        ASSERT_EQ(writeProperties(again, readList), nullptr);
        EXPECT_EQ(again.str(), stream.str()) << "round " << round;
    }
}

} // namespace
} // namespace orvane
