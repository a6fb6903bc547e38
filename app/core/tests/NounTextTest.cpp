#include "orvane/app/NounText.h"

#include <gtest/gtest.h>
#include <orvane/model/Person.h>
#include <vestrel/Ref.h>
#include <vestrel/ReleasePool.h>

namespace orvane::app {
namespace {

TEST(NounTextTest, OneNounRoundTripsThroughItsText) {
    vestrel::ReleasePool pool;
    auto person = vestrel::Ref<Person>::adopt(new Person());
    person->setEmailAddress(u"ann@example.com");
    std::string text;
    std::size_t length = 0;
    ASSERT_EQ(writeNounText(*person, text, length), nullptr);
    EXPECT_EQ(length, text.size());
    EXPECT_EQ(text.rfind("<noun><type>", 0), 0u);

    BaseNoun* read = nullptr;
    ASSERT_EQ(readNounText(text, read), nullptr);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->isPerson());
    EXPECT_EQ(static_cast<Person*>(read)->getEmailAddress(), u"ann@example.com");
}

TEST(NounTextTest, BrokenTextIsAnError) {
    vestrel::ReleasePool pool;
    BaseNoun* read = nullptr;
    EXPECT_NE(readNounText("<noun><type>", read), nullptr);
}

} // namespace
} // namespace orvane::app
