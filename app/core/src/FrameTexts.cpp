#include "orvane/app/FrameTexts.h"

#include "orvane/app/PathFunctions.h"
#include "orvane/app/ProgramStrings.h"

#include <initializer_list>
#include <orvane/model/LegendData.h>
#include <vestrel/NumberText.h>
#include <vestrel/WideText.h>

namespace orvane::app {
namespace {

constexpr int kOneMessage = 57687;
constexpr int kManyMessages = 57690;
constexpr int kAllThree = 57694;
constexpr int kProjectExtension = 32817;
constexpr std::u16string_view kStatusIndent = u"  ";
constexpr std::u16string_view kDisplayed = u" displayed";

// The format with each "%d" replaced by the next count.
std::u16string formatCounts(std::u16string_view format, std::initializer_list<int> counts) {
    std::u16string text;
    auto next = counts.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'd' &&
            next != counts.end()) {
            text += vestrel::wideFromInt64(*next++);
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

} // namespace

std::u16string legendStatusText(int legendIndex, int count) {
    if (legendIndex < kMessageLegend || legendIndex > kPeopleLegend) {
        legendIndex = kMessageLegend;
    }
    const int id = (count == 1 ? kOneMessage : kManyMessages) + legendIndex;
    return std::u16string(kStatusIndent) + formatCounts(loadString(id), {count});
}

std::u16string viewAllStatusText(int messages, int files, int people) {
    if (messages != 1 && files != 1 && people != 1) {
        return std::u16string(kStatusIndent) +
               formatCounts(loadString(kAllThree), {messages, files, people});
    }
    // A count of 1 takes the singular word of its legend's own text.
    std::u16string text(kStatusIndent);
    const int counts[] = {messages, files, people};
    for (int legend = kMessageLegend; legend <= kPeopleLegend; ++legend) {
        const std::u16string counted = legendStatusText(legend, counts[legend]);
        text += std::u16string_view(counted).substr(
            kStatusIndent.size(), counted.size() - kStatusIndent.size() - kDisplayed.size());
        text += legend == kPeopleLegend ? kDisplayed : u", ";
    }
    return text;
}

std::u16string withProjectExtension(std::u16string_view path) {
    const std::u16string extension = loadString(kProjectExtension);
    if (vestrel::toLowerCopy(getPathExtension(path)) == vestrel::toLowerCopy(extension)) {
        return std::u16string(path);
    }
    return joinFileExtension(path, extension);
}

} // namespace orvane::app
