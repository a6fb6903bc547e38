#include "vestrel/WinError.h"

#include "vestrel/ErrorLoaderRegistry.h"
#include "vestrel/FileErrorLoader.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/testing/TempFolder.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace vestrel {
namespace {

class WinErrorTest : public ::testing::Test {
protected:
    void SetUp() override { ErrorLoaderRegistry::destroyInstance(); }
    void TearDown() override {
        pool.drain();
        ErrorLoaderRegistry::destroyInstance();
    }
    ReleasePool pool;
};

TEST_F(WinErrorTest, IdAndDefaultTextByCode) {
    struct Case {
        std::int32_t code;
        std::u16string id;
        std::u16string message;
    };
    const Case cases[] = {
        {2, u"2", u"File/Entry not found"},
        {5, u"5", u"Access denied"},
        {33, u"33", u"Lock violation"},
        {1018, u"1018", u"Registry key deleted"},
        {0, u"0", u"Unknown error: 0"},
        {87, u"87", u"Unknown error: 87"},
        {-1, u"-1", u"Unknown error: -1"},
        {static_cast<std::int32_t>(0x80040150), u"-2147221168",
         u"Could not read key from registry"},
        {static_cast<std::int32_t>(0x80040151), u"-2147221167",
         u"Could not write\tkey to registry"},
        {static_cast<std::int32_t>(0x80040154), u"-2147221164", u"Registry class not registered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto* error = new WinError(c.code);
        EXPECT_EQ(error->getPackage(), u"com.windows.os");
        EXPECT_EQ(error->getId(), c.id);
        EXPECT_EQ(error->getCode(), u"com.windows.os:" + c.id);
        EXPECT_EQ(error->getSeverity(), kSeverityError);
        EXPECT_EQ(error->getMessageWithSolution(), c.message);
        EXPECT_EQ(error->getHeldCount(), 0); // handed to the pool like every error
    }
}

TEST_F(WinErrorTest, TextFileOfThePackageWins) {
    testing::TempFolder folder;
    auto file = folder.write("com.windows.os.usenglish.txt",
                             "Package com.windows.os\nId 2\nNoParamKey No such file.\n");
    auto loader = std::make_unique<FileErrorLoader>();
    ASSERT_EQ(loader->load(file.u16string()), nullptr);
    ASSERT_EQ(ErrorLoaderRegistry::instance()->registerLoader(std::move(loader)), nullptr);
    EXPECT_EQ((new WinError(2))->getMessageWithSolution(), u"No such file.");
    EXPECT_EQ((new WinError(3))->getMessageWithSolution(), u"Path not found");
}

TEST_F(WinErrorTest, ErrnoValuesMapOntoTheTable) {
    struct Case {
        int errnoValue;
        std::u16string message;
    };
    const Case cases[] = {
        {ENOENT, u"File/Entry not found"},   {ENOTDIR, u"Path not found"},
        {EACCES, u"Access denied"},          {EPERM, u"Access denied"},
        {EBADF, u"Invalid handle"},          {EROFS, u"Media is write protected"},
        {EIO, u"Device not functioning"},    {ETXTBSY, u"Sharing violation"},
        {ENOMEM, u"Device not functioning"}, // no close match
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errnoValue);
        EXPECT_EQ((new WinError(winErrorCodeFromErrno(c.errnoValue)))->getMessageWithSolution(),
                  c.message);
    }
}

} // namespace
} // namespace vestrel
