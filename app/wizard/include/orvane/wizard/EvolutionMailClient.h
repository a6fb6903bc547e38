#pragma once

// Evolution as the mail client the set-up starts: it reads the profile's
// Maildir stores itself, so it is the client that shows the gathered mail.

#include <orvane/server/MailClientProgram.h>

namespace orvane::wizard {

class EvolutionMailClient final : public MailClientProgram {
public:
    // Found in PATH.
    std::optional<std::filesystem::path> installed() override;
    // A process of this user that runs it, found in the process table
    // within a budget.
    bool running(const std::filesystem::path& program) override;
    // Started as the user's own program, detached: it outlives the wizard.
    std::error_code start(const std::filesystem::path& program) override;
};

} // namespace orvane::wizard
