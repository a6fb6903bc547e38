#include "orvane/mailweir/CrawlerErrorCatalogue.h"

#include "orvane/mailweir/DesktopProgramError.h"
#include "orvane/mailweir/MailweirError.h"

#include <gtest/gtest.h>
#include <set>
#include <vestrel/NumberText.h>
#include <vestrel/ReleasePool.h>

namespace orvane {
namespace {

TEST(CrawlerErrorCatalogueTest, HoldsEveryDefinitionOnceWithItsOwnSpelling) {
    auto catalogue = crawlerErrorCatalogue();
    EXPECT_EQ(catalogue.size(), 107u);
    std::set<std::u16string_view> ids;
    for (const CrawlerErrorDefinition* definition : catalogue) {
        EXPECT_TRUE(ids.insert(definition->id).second) << "twice: " << definition->id.size();
        EXPECT_FALSE(definition->defaultText.empty());
        EXPECT_TRUE(definition->severity >= 2 && definition->severity <= 4);
    }
    struct Row {
        const CrawlerErrorDefinition& definition;
        std::u16string_view id;
        std::u16string_view text;
        int severity;
    };
    const Row rows[] = {
        {errMAPIManagerInvaild, u"errMAPIManagerInvaild",
         u"The MAPIManager is not in a valid state.", 4},
        {errBadRecpientTable, u"errBadRecpientTable", u"Cannot open recipient table", 3},
        {errBadAttachementsTableRowCount, u"errBadAttachementsTableRowCount",
         u"Cannot get row count for attachments table.", 3},
        {errCantCountHiearchyRows, u"errCantCountHiearchyRows",
         u"Cannot count rows in the hierarchy table.", 3},
        {errUnknownException_deinitMAPIn, u"errUnknownException_deinitMAPIn",
         u"An unrecognized exception has been caught in deinitMAPI.", 3},
        {errMissingAttachements, u"errMissingAttachements",
         u"Attachements expected, but none found.", 3},
        {errMemoryViolation, u"Memory Violation",
         u"An operation wrote into some memory that it does not own.", 3},
        {errBadMessageStoreEntry, u"errBadMessageStoreEntry", u"Cannot open message store entry.",
         2},
        {errOutOfMemory, u"errOutOfMemory", u"Out of memory.", 4},
        {errNoInstanceOfMAPIManager, u"errNoInstanceOfMAPIManager",
         u"The MAPIManager was not found.", 4},
        {errCannotBuildPerson, u"errCannotBuildPerson",
         u"Cannot add a sender/recipient to the message.", 2},
        {errBadMAPILogOn, u"errBadMAPILogOn", u"Failed to log on to MAPI session", 3},
        {errUnknownException_JNIInitSession, u"errUnknownException_JNIInitSession",
         u"An unrecognized exception has been caught in InitSession.", 3},
        {errJNIOpenContactFailed, u"errJNIOpenContactFailed", u"Orvane failed to open the person.",
         3},
        {errNoDesktopProgram, u"errNoDesktopProgram",
         u"No program on this desktop ^does^: ^program^ is not installed. Install it with Debian's "
         u"xdg-utils.",
         3},
        {errNoDesktopProgramForType, u"errNoDesktopProgramForType",
         u"No program on this desktop ^does^ (^type^). Choose one with your desktop's default "
         u"applications, or with \"xdg-mime default PROGRAM.desktop ^type^\".",
         3},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.definition.id, row.id);
        EXPECT_EQ(row.definition.defaultText, row.text);
        EXPECT_EQ(row.definition.severity, row.severity);
    }
    EXPECT_EQ(errGetStrPropError.defaultText, errGetMVPropErrorType.defaultText);
}

TEST(CrawlerErrorCatalogueTest, ErrorsRaisedFromADefinitionCarryIt) {
    vestrel::ReleasePool pool;
    auto* error = new MailweirError(errFolderListEmpty);
    EXPECT_EQ(error->getPackage(), u"vestrel.com.orvane.OutlookAgent");
    EXPECT_EQ(error->getId(), u"errFolderListEmpty");
    EXPECT_EQ(error->getSeverity(), 3);
    EXPECT_EQ(error->getMessageWithSolution(),
              u"Unable to get folders from Outlook in getTrollFoldersProperty.");
    EXPECT_TRUE(error->getParameters().empty());
    // Autoreleased: the pool holds the one reference.
    EXPECT_EQ(error->referenceCount(), 1);
    EXPECT_EQ(error->getHeldCount(), 0);
}

// What the user reads when no program is set for a type gives the whole
// command that sets one.
TEST(CrawlerErrorCatalogueTest, NoProgramForATypeNamesTheWholeCommand) {
    vestrel::ReleasePool pool;
    MailweirError* error = noDesktopProgramForType(u"opens mail messages", u"message/rfc822");
    EXPECT_EQ(error->getMessageWithSolution(),
              u"No program on this desktop opens mail messages (message/rfc822). Choose one with "
              u"your desktop's default applications, or with \"xdg-mime default PROGRAM.desktop "
              u"message/rfc822\".");
}

TEST(CrawlerErrorCatalogueTest, MapiErrorsCarryCodeObjectAndPlaceInOrder) {
    vestrel::ReleasePool pool;
    constexpr std::int32_t kNotFound = static_cast<std::int32_t>(0x8004010F);
    MAPIError* error = newMAPIError(kNotFound, errMessageStoreNotification, u"Message Store");
    int line = __LINE__ - 1;
    EXPECT_EQ(error->hresult, kNotFound);
    EXPECT_EQ(error->getSeverity(), 2);
    const auto& parameters = error->getParameters();
    ASSERT_EQ(parameters.size(), 4);
    const char16_t* names[] = {u"MapiErrorCode", u"MapiObjectName", u"FILE", u"LINE"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(parameters.itemAt(i).getName(), names[i]);
    }
    EXPECT_EQ(parameters.itemAt(0).getString(), u"-2147221233");
    EXPECT_EQ(parameters.itemAt(1).getString(), u"Message Store");
    EXPECT_NE(parameters.itemAt(2).getString().find(u"CrawlerErrorCatalogueTest.cpp"),
              std::u16string::npos);
    EXPECT_EQ(parameters.itemAt(3).getString(), vestrel::wideFromInt64(line));

    auto* positive = new MAPIError(5, errBadMessage, u"Hello", "here.cpp", 7);
    EXPECT_EQ(positive->getParameters().itemAt(0).getString(), u"5");
    EXPECT_EQ(positive->getParameters().itemAt(2).getString(), u"here.cpp");
}

} // namespace
} // namespace orvane
