#include "orvane/app/DMUI_COvPersonTemplate.h"

#include "orvane/app/LegendStrings.h"
#include "orvane/app/ProgramStrings.h"

namespace orvane::app {

std::u16string DMUI_COvPersonTemplate::extension() const {
    return loadString(kStringPersonExtension);
}

bool DMUI_COvPersonTemplate::openDocument(const std::u16string& path) {
    return document_.open(path) == nullptr;
}

} // namespace orvane::app
