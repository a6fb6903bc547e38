#include "vestrel/WinError.h"

#include "vestrel/NumberText.h"

#include <array>
#include <cerrno>

namespace vestrel {

namespace {

struct CodeText {
    std::int32_t code;
    std::u16string_view text;
};

constexpr std::array<CodeText, 31> kDefaultTexts{{
    {1, u"Invalid function"},
    {2, u"File/Entry not found"},
    {3, u"Path not found"},
    {5, u"Access denied"},
    {6, u"Invalid handle"},
    {12, u"Invalid access code"},
    {13, u"Invalid data"},
    {15, u"Invalid drive"},
    {19, u"Media is write protected"},
    {20, u"Device not found"},
    {21, u"The device is not ready"},
    {22, u"Unrecognized command"},
    {23, u"Data error (cyclic redundancy check)"},
    {29, u"Unable to write to device"},
    {30, u"Unable to read from device"},
    {31, u"Device not functioning"},
    {32, u"Sharing violation"},
    {33, u"Lock violation"},
    {1009, u"Configuration registry database is corrupt"},
    {1010, u"Configuration registry key is invalid"},
    {1011, u"Configuration registry key could not be opened"},
    {1012, u"Configuration registry key could not be read"},
    {1013, u"Configuration registry key could not be written"},
    {1015, u"Registry corrupted"},
    {1016, u"IO failure during registry operation"},
    {1018, u"Registry key deleted"},
    {-2147221168, u"Could not read key from registry"},
    {-2147221167, u"Could not write\tkey to registry"},
    {-2147221166, u"Could not find the key in the registry"},
    {-2147221165, u"Invalid value for registry"},
    {-2147221164, u"Registry class not registered"},
}};

struct ErrnoCode {
    int errnoValue;
    std::int32_t code;
};

constexpr std::array<ErrnoCode, 19> kErrnoCodes{{
    {ENOENT, 2},  {ENOTDIR, 3}, {ELOOP, 3},    {ENAMETOOLONG, 3}, {EACCES, 5},
    {EPERM, 5},   {EBADF, 6},   {EINVAL, 13},  {EILSEQ, 13},      {EBADMSG, 13},
    {ENOSYS, 1},  {ENOTSUP, 1}, {EROFS, 19},   {ENODEV, 20},      {ENXIO, 20},
    {EAGAIN, 21}, {EIO, 31},    {ETXTBSY, 32}, {ENOLCK, 33},
}};

std::u16string defaultTextFor(std::int32_t code, const std::u16string& id) {
    for (const auto& entry : kDefaultTexts) {
        if (entry.code == code) {
            return std::u16string(entry.text);
        }
    }
    return u"Unknown error: " + id;
}

} // namespace

WinError::WinError(std::int32_t code) : LocalizedError(u"com.windows.os", wideFromInt64(code)) {
    setDefaultText(defaultTextFor(code, getId()));
}

WinError::~WinError() = default;

std::int32_t winErrorCodeFromErrno(int errnoValue, std::int32_t otherwise) {
    for (const auto& entry : kErrnoCodes) {
        if (entry.errnoValue == errnoValue) {
            return entry.code;
        }
    }
    return otherwise;
}

} // namespace vestrel
