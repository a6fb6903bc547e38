#include "orvane/mailweir/CrawlerErrorCatalogue.h"

namespace orvane {

#define ORVANE_CRAWLER_ERROR(name, id, text, severity)                                             \
    const CrawlerErrorDefinition name{u##id, u##text, severity};
#include "orvane/mailweir/CrawlerErrorCatalogue.inc"
#undef ORVANE_CRAWLER_ERROR

std::span<const CrawlerErrorDefinition* const> crawlerErrorCatalogue() {
    static const CrawlerErrorDefinition* const kAll[] = {
#define ORVANE_CRAWLER_ERROR(name, id, text, severity) &(name),
#include "orvane/mailweir/CrawlerErrorCatalogue.inc"
#undef ORVANE_CRAWLER_ERROR
    };
    return kAll;
}

} // namespace orvane
