#pragma once

// The handle of the data server's mail agent: besides a plain agent's
// properties, its profiles, the folders it crawls, and the mail client it
// may start.

#include "orvane/server/Agent.h"
#include "orvane/server/FolderRecord.h"
#include "orvane/server/MailClientProgram.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class EmailAgent : public Agent {
public:
    using Agent::Agent;

    vestrel::BaseError* isActiveAgent(bool& active) override;
    vestrel::BaseError* setActiveAgent(bool active) override;
    vestrel::BaseError* startTroll() override;
    vestrel::BaseError* isTrollComplete(bool& complete) override;
    vestrel::BaseError* setTrollComplete(bool complete) override;

    // The mail profiles; the list is emptied first.
    vestrel::BaseError* getProfiles(std::vector<std::u16string>& profiles);
    vestrel::BaseError* getDefaultProfile(std::u16string& profile);
    // On an error the text is left as it was.
    vestrel::BaseError* getTrollProfile(std::u16string& profile);
    vestrel::BaseError* setTrollProfile(std::u16string_view profile);
    // The subfolders of parent (of the top level for null). An empty answer
    // or an error leaves the list as it was.
    vestrel::BaseError* getFoldersOf(const FolderRecord* parent,
                                     std::vector<FolderRecord>& folders);
    vestrel::BaseError* getTrollFolders(std::vector<FolderRecord>& folders);
    vestrel::BaseError* setTrollFolders(const std::vector<FolderRecord>& folders);
    // With an installed mail client program, whether it runs, else what
    // the agent says.
    vestrel::BaseError* isEmailClientRunning(bool& running);
    // Starts the installed mail client program, else asks the agent to
    // start the mail client; it cannot be set false.
    vestrel::BaseError* setEmailClientRunning();
    // The desktop's mail client the two above mean when it is installed
    // (null: none, the agent's answer only).
    void setMailClientProgram(std::shared_ptr<MailClientProgram> program);
    vestrel::BaseError* setSetupCompleted(bool completed);

private:
    vestrel::BaseError* readFolders(std::u16string_view key, std::vector<FolderRecord>& folders);

    std::shared_ptr<MailClientProgram> mailClient_;
};

} // namespace orvane
