#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::app {

// Why the data server did not come up, as its start left it in the logs of
// the user's state folder ($XDG_STATE_HOME/orvane): the launcher's own
// problems (lines "startup: ..." in startup.log) and the server's refusal to
// run (lines "orvane-standin: ..." in standin.log, such as "cannot serve:
// java.net.BindException: Address already in use" when another program
// holds the port). A state folder that others could reach is refused by
// both, so no log says it: that is told too.
struct ServerStartProblem {
    std::string reason; // the log line that tells why
    std::filesystem::path log;
};

inline constexpr char kLaunchLogName[] = "startup.log";
inline constexpr char kServerLogName[] = "standin.log";
// Only a log's end is read: the reason is written last.
inline constexpr std::size_t kProblemLogTail = 64 * 1024;
inline constexpr std::size_t kProblemReasonLimit = 300;

// The first line of a log's text that starts with `prefix`, control
// characters made spaces, cut to kProblemReasonLimit bytes.
std::optional<std::string> findProblemLine(std::string_view logText, std::string_view prefix);

// A log folder that is there but not the user's private folder, else the
// launcher's problem, else the server's, from the logs in logFolder; a log
// not written since `since` is left from an earlier start and is not read.
std::optional<ServerStartProblem> readServerStartProblem(const std::filesystem::path& logFolder,
                                                         std::filesystem::file_time_type since);

// What the user is told: the reason, and both logs to look at.
std::string serverStartProblemText(const ServerStartProblem& problem,
                                   const std::filesystem::path& logFolder);

} // namespace orvane::app
