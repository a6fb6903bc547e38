#pragma once

// How a task status record becomes a com.vestrel.agent.Status object.

#include "orvane/bridge/JStatus.h"
#include "orvane/model/TaskStatus.h"

namespace orvane {

// What a status record copies into a Status object after the agent URL.
enum class StatusProfile { add, update, remove };

// Copies the members of the record that the profile names, each only when
// the record has it; the update profile caps CurItemCount at MaxItemCount.
void fillStatus(JStatus& status, jstring agentUrl, const TaskStatus& record, StatusProfile profile);

} // namespace orvane
