#include "vestrel/Language.h"

#include <gtest/gtest.h>

namespace vestrel {
namespace {

TEST(Language, IndexOfMatchesTheStartOfTheText) {
    const struct {
        const char16_t* name;
        Language index;
    } cases[] = {
        {u"American English", 0},
        {u"American English (US)", 0},
        {u"International English", 1},
        {u"French", 2},
        {u"Italian", 3},
        {u"German", 4},
        {u"Spanish", 5},
        {u"", 7},
        {u"american english", 7},
        {u"American", 7},
        {u" French", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(c.name)));
        EXPECT_EQ(languageIndexOf(c.name), c.index);
    }
}

TEST(Language, CurrentAndDefaultAreAmericanEnglish) {
    EXPECT_EQ(currentLanguage().getCurrentLanguage(), 0);
    EXPECT_EQ(currentLanguage().getDefaultLanguage(), 0);
    EXPECT_EQ(&currentLanguage(), &currentLanguage());
}

} // namespace
} // namespace vestrel
