#pragma once

#include "vestrel/LocalizedError.h"

#include <cstdint>

namespace vestrel {

// An operating-system failure as an error of package "com.windows.os" whose
// id is the Windows error number (or registry COM result) in signed decimal,
// so its texts can come from that package's error-text file. Without a
// definition it shows a fixed English text for the known numbers and
// "Unknown error: <id>" for the others.
class WinError : public LocalizedError {
public:
    explicit WinError(std::int32_t code);
    ~WinError() override;
};

// The Windows error number that describes a POSIX errno value, so that the
// platform layers can report their failures as WinError. Values without a
// close match give otherwise: by default 31 (a device or facility not
// functioning); a layer may name its own general failure.
inline constexpr std::int32_t kWinErrorGeneralFailure = 31;
std::int32_t winErrorCodeFromErrno(int errnoValue,
                                   std::int32_t otherwise = kWinErrorGeneralFailure);

} // namespace vestrel
