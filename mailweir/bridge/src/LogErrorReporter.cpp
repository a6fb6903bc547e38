#include "orvane/bridge/LogErrorReporter.h"

#include "vestrel/BaseError.h"
#include "vestrel/NumberText.h"

#include <utility>

namespace orvane {

LogErrorReporter::LogErrorReporter(std::string category) : logger_(std::move(category)) {}

std::u16string LogErrorReporter::blockOf(vestrel::BaseError* error) {
    std::u16string block = u"----- C++ Error: " + error->getMessageWithSolution();
    block += u"\nPackage: " + error->getPackage();
    block += u"\nID: " + error->getId();
    block += u"\nSeverity:";
    block += vestrel::wideFromInt64(error->getSeverity());
    block += u"\n" + error->getParameters().toText(0);
    block += u"\n----- End C++ Error";
    return block;
}

bool LogErrorReporter::report(vestrel::BaseError* error) {
    if (error == nullptr || error->isReported()) {
        return true;
    }
    logger_.error(blockOf(error));
    if (vestrel::BaseError* cause = error->getPreviousError()) {
        cause->report();
    }
    error->setReported(true);
    return true;
}

} // namespace orvane
