#include "orvane/wizard/EvolutionMailClient.h"

#include <orvane/platform/process/ProcessTable.h>
#include <orvane/platform/process/ProgramLocation.h>
#include <orvane/platform/process/UserProgram.h>
#include <orvane/platform/shell/EvolutionView.h>

namespace orvane::wizard {
namespace {

using namespace std::chrono_literals;

// More than a desktop runs; the wizard's page waits no longer than this.
constexpr std::size_t kProcessBudget = 32768;
constexpr auto kProcessTime = 500ms;

} // namespace

std::optional<std::filesystem::path> EvolutionMailClient::installed() {
    return platform::process::findProgram(platform::shell::kEvolutionProgram);
}

bool EvolutionMailClient::running(const std::filesystem::path& program) {
    return platform::process::userRunsProgram(program, kProcessBudget, kProcessTime);
}

std::error_code EvolutionMailClient::start(const std::filesystem::path& program) {
    return platform::process::startUserProgram(program, {});
}

} // namespace orvane::wizard
