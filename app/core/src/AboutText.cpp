#include "orvane/app/AboutText.h"

#include "orvane/app/ProgramStrings.h"

namespace orvane::app {
namespace {

constexpr char16_t kMaker[] = u"Vestrel";
constexpr char16_t kProduct[] = u"Orvane";
constexpr char16_t kVersion[] = u"1.01";
constexpr char16_t kBuildNumber[] = u"1035";
constexpr char16_t kBuildDate[] = u"9/5/2002";

} // namespace

AboutText aboutText() {
    AboutText text;
    text.product = std::u16string(kMaker) + u" " + kProduct;
    text.title = loadString(32832) + text.product;
    text.version =
        loadString(32833) + kVersion + loadString(32834) + kBuildNumber + u",  " + kBuildDate;
    return text;
}

} // namespace orvane::app
