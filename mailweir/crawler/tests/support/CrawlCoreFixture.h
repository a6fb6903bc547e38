#pragma once

// A crawler fixture for tests that drive the crawl core: it hands the core
// the recording proxy, and every use of the core ends with the test.

#include "CrawlerFixture.h"
#include "CrawlerUse.h"

namespace orvane::testing {

class CrawlCoreFixture : public CrawlerFixture {
protected:
    void SetUp() override {
        CrawlerFixture::SetUp();
        serveProxy(*proxy_);
    }
    void TearDown() override {
        endCrawlerUse();
        CrawlerFixture::TearDown();
    }
};

} // namespace orvane::testing
