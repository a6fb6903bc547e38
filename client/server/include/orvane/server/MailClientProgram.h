#pragma once

// The desktop's own mail client, which the set-up makes sure runs before it
// reads the mail folders: when one is installed, whether it runs and its
// start are this user's processes, not what the data server says.

#include <filesystem>
#include <optional>
#include <system_error>

namespace orvane {

class MailClientProgram {
public:
    virtual ~MailClientProgram() = default;

    // The client's program file; nothing when it is not installed.
    virtual std::optional<std::filesystem::path> installed() = 0;
    // Whether a process of this user runs the program.
    virtual bool running(const std::filesystem::path& program) = 0;
    // Starts the program on its own; never waits for it.
    virtual std::error_code start(const std::filesystem::path& program) = 0;
};

} // namespace orvane
