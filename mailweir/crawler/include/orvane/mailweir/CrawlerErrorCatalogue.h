#pragma once

// The crawler's catalogue of error definitions. A raising site names the
// definition it raises (MailweirError or MAPIError); nothing looks errors
// up by id.

#include <cstdint>
#include <span>
#include <string_view>

namespace orvane {

struct CrawlerErrorDefinition {
    std::u16string_view id;
    std::u16string_view defaultText;
    std::int32_t severity;
};

#define ORVANE_CRAWLER_ERROR(name, id, text, severity) extern const CrawlerErrorDefinition name;
#include "orvane/mailweir/CrawlerErrorCatalogue.inc"
#undef ORVANE_CRAWLER_ERROR

// Every definition, in catalogue order.
std::span<const CrawlerErrorDefinition* const> crawlerErrorCatalogue();

} // namespace orvane
