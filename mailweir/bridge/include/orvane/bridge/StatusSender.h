#pragma once

// Crawl progress to the Java mail agent as a status object.

#include <cstdint>
#include <jni.h>
#include <string_view>

namespace orvane {

// Calls the agent's updateStatus with a new Status: its agent URL, task id,
// item label and name, MaxItemCount (the larger of max and cur, unsigned),
// CurItemCount, ElapsedTime and, only with hasRemaining, TimeRemaining.
// Answers updateStatus's result (2 asks the crawl to stop), or -1 when the
// agent lacks one of the two methods without a Java exception. A Java
// exception leaves as a thrown vestrel::BaseError*.
std::int32_t sendStatus(jobject agent, std::u16string_view taskId, std::u16string_view label,
                        std::u16string_view name, std::uint32_t maxCount, std::int32_t curCount,
                        std::int32_t elapsed, std::int32_t remaining, bool hasRemaining);

} // namespace orvane
