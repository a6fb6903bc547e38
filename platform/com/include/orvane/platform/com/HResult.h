#pragma once

// Results of the component-object calls are HRESULT values, as on Windows,
// so a host can tell S_OK from S_FALSE and failures.

#include <cstdint>

namespace orvane::platform::com {

using HResult = std::int32_t;
inline constexpr HResult kOk = 0;    // S_OK
inline constexpr HResult kFalse = 1; // S_FALSE
inline constexpr HResult kNotImplemented = static_cast<HResult>(0x80004001);
inline constexpr HResult kNoInterface = static_cast<HResult>(0x80004002);
inline constexpr HResult kPointer = static_cast<HResult>(0x80004003);
inline constexpr HResult kFail = static_cast<HResult>(0x80004005);
inline constexpr HResult kOutOfMemory = static_cast<HResult>(0x8007000E);
inline constexpr HResult kNoAggregation = static_cast<HResult>(0x80040110);
inline constexpr HResult kClassNotAvailable = static_cast<HResult>(0x80040111);

// A Windows error number as a result (HRESULT_FROM_WIN32).
constexpr HResult fromWin32(std::uint32_t error) {
    return error == 0 ? kOk : static_cast<HResult>(0x80070000u | (error & 0xFFFFu));
}

} // namespace orvane::platform::com
