#include "vestrel/Language.h"

#include "vestrel/ErrorLoaderRegistry.h"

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

TEST(Language, LookupsAnswerInAmericanEnglishOnly) {
    // The same entry in every language number: the look-up takes the one of
    // the current language and, failing that, of the default language.
    auto definition = [](Language language, std::u16string id, std::u16string text) {
        ErrorDefinition entry;
        entry.language = language;
        entry.package = u"p";
        entry.id = std::move(id);
        entry.noParametersText = std::move(text);
        return entry;
    };
    ErrorLoaderRegistry::destroyInstance();
    auto loader = std::make_unique<ErrorLoader>();
    for (Language language = 7; language >= 1; --language) {
        loader->addDefinition(definition(language, u"e", u"other language"));
    }
    loader->addDefinition(definition(4, u"only", u"German only"));
    loader->addDefinition(definition(kLanguageAmericanEnglish, u"e", u"American English"));
    ASSERT_EQ(ErrorLoaderRegistry::instance()->registerLoader(std::move(loader)), nullptr);

    ErrorDefinition found;
    ASSERT_TRUE(ErrorLoaderRegistry::instance()->lookup(u"p", u"e", found));
    EXPECT_EQ(found.noParametersText, u"American English");
    EXPECT_FALSE(ErrorLoaderRegistry::instance()->lookup(u"p", u"only", found));
    EXPECT_EQ(&currentLanguage(), &currentLanguage());
    ErrorLoaderRegistry::destroyInstance();
}

} // namespace
} // namespace vestrel
