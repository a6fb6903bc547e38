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
    // Every row of the table, then numbers beside and outside it.
    const Case cases[] = {
        {1, u"1", u"Invalid function"},
        {2, u"2", u"File/Entry not found"},
        {3, u"3", u"Path not found"},
        {5, u"5", u"Access denied"},
        {6, u"6", u"Invalid handle"},
        {12, u"12", u"Invalid access code"},
        {13, u"13", u"Invalid data"},
        {15, u"15", u"Invalid drive"},
        {19, u"19", u"Media is write protected"},
        {20, u"20", u"Device not found"},
        {21, u"21", u"The device is not ready"},
        {22, u"22", u"Unrecognized command"},
        {23, u"23", u"Data error (cyclic redundancy check)"},
        {29, u"29", u"Unable to write to device"},
        {30, u"30", u"Unable to read from device"},
        {31, u"31", u"Device not functioning"},
        {32, u"32", u"Sharing violation"},
        {33, u"33", u"Lock violation"},
        {1009, u"1009", u"Configuration registry database is corrupt"},
        {1010, u"1010", u"Configuration registry key is invalid"},
        {1011, u"1011", u"Configuration registry key could not be opened"},
        {1012, u"1012", u"Configuration registry key could not be read"},
        {1013, u"1013", u"Configuration registry key could not be written"},
        {1015, u"1015", u"Registry corrupted"},
        {1016, u"1016", u"IO failure during registry operation"},
        {1018, u"1018", u"Registry key deleted"},
        {static_cast<std::int32_t>(0x80040150), u"-2147221168",
         u"Could not read key from registry"},
        {static_cast<std::int32_t>(0x80040151), u"-2147221167",
         u"Could not write\tkey to registry"},
        {static_cast<std::int32_t>(0x80040152), u"-2147221166",
         u"Could not find the key in the registry"},
        {static_cast<std::int32_t>(0x80040153), u"-2147221165", u"Invalid value for registry"},
        {static_cast<std::int32_t>(0x80040154), u"-2147221164", u"Registry class not registered"},
        {0, u"0", u"Unknown error: 0"},
        {4, u"4", u"Unknown error: 4"},
        {14, u"14", u"Unknown error: 14"},
        {34, u"34", u"Unknown error: 34"},
        {87, u"87", u"Unknown error: 87"},
        {1008, u"1008", u"Unknown error: 1008"},
        {1014, u"1014", u"Unknown error: 1014"},
        {1017, u"1017", u"Unknown error: 1017"},
        {1019, u"1019", u"Unknown error: 1019"},
        {-1, u"-1", u"Unknown error: -1"},
        {static_cast<std::int32_t>(0x80040155), u"-2147221163", u"Unknown error: -2147221163"},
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
    EXPECT_EQ(winErrorCodeFromErrno(ENOMEM, 1016), 1016) << "a layer's own general failure";
    EXPECT_EQ(winErrorCodeFromErrno(EACCES, 1016), 5);
}

} // namespace
} // namespace vestrel
