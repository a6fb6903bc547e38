#pragma once

// The handle of the data server's file agent.

#include "orvane/server/Agent.h"

namespace orvane {

class FilesystemAgent : public Agent {
public:
    using Agent::Agent;

    vestrel::BaseError* startTroll() override;
    vestrel::BaseError* isTrollComplete(bool& complete) override;
    vestrel::BaseError* setTrollComplete(bool complete) override;
};

} // namespace orvane
