#include "orvane/app/DMUI_COvProjectTemplate.h"

#include "orvane/app/LegendStrings.h"
#include "orvane/app/ProgramStrings.h"

namespace orvane::app {

std::u16string DMUI_COvProjectTemplate::extension() const {
    return loadString(kStringProjectExtension);
}

bool DMUI_COvProjectTemplate::openDocument(const std::u16string& path) {
    return document_.open(path) == nullptr;
}

} // namespace orvane::app
