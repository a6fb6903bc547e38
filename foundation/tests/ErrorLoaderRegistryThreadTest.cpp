#include "vestrel/ErrorLoaderRegistry.h"
#include "vestrel/FileErrorLoader.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/testing/TempFolder.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace vestrel {
namespace {

// One thread keeps asking for texts while another registers loaders and
// destroys the registry, as the main program does when it reconnects.
TEST(ErrorLoaderRegistryThreads, LookupsSurviveRegistrationAndDestruction) {
    testing::TempFolder folder;
    const auto path =
        folder
            .write("p.usenglish.txt", "Package p\nId kept\nCritical t\nNoParamKey kept text\n"
                                      "Id read\nNoParamKey read text\n")
            .u16string();
    std::atomic<bool> done{false};
    std::atomic<int> lookups{0};
    std::thread reader([&] {
        ReleasePool pool;
        while (!done.load()) {
            for (const char16_t* id : {u"kept", u"read"}) {
                auto* error = new LocalizedError(u"p", id);
                error->setDefaultText(u"default");
                const auto text = error->getMessageWithSolution();
                EXPECT_TRUE(text == u"default" || text == u"kept text" || text == u"read text");
            }
            pool.drain();
            lookups.fetch_add(1);
        }
    });
    {
        ReleasePool pool;
        for (int round = 0; round < 200 || (lookups.load() < 50 && round < 1000000); ++round) {
            auto loader = std::make_unique<FileErrorLoader>();
            EXPECT_EQ(loader->load(path), nullptr);
            EXPECT_EQ(ErrorLoaderRegistry::instance()->registerLoader(std::move(loader)), nullptr);
            if (round % 3 == 0) {
                ErrorLoaderRegistry::destroyInstance();
            }
            pool.drain();
        }
    }
    done.store(true);
    reader.join();
    ErrorLoaderRegistry::destroyInstance();
}

} // namespace
} // namespace vestrel
