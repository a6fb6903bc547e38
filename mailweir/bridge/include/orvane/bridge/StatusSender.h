#pragma once

// Crawl progress to the Java mail agent as a status object.

#include "orvane/mailweir/CrawlStatus.h"

#include <cstdint>
#include <jni.h>

namespace orvane {

// Calls the agent's updateStatus with a new Status: its agent URL, the
// record's task, item label and name, MaxItemCount (the larger of maximum
// and current, unsigned), CurItemCount, ElapsedTime and, only when the
// record has an estimate, TimeRemaining; counts beyond 32 bits are held at
// the nearest 32-bit value. Answers updateStatus's result (2 asks the crawl
// to stop), or -1 when the agent lacks one of the two methods without a Java
// exception. A Java exception leaves as a thrown vestrel::BaseError*.
std::int32_t sendStatus(jobject agent, const CrawlStatus& record);

} // namespace orvane
