// The error-text file reader: any file in a package's error folder.
#include "ErrorTextFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vestrel::ErrorTextFile file;
    vestrel::ErrorTextFile::parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                  file);
    return 0;
}
