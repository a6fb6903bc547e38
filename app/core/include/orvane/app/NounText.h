#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vestrel/BaseError.h>

namespace orvane {
class BaseNoun;
}

namespace orvane::app {

// One noun as the single-byte text of its "noun" element, for the registry
// and the documents; byteLength is the text's measured length. The writer's
// error, or null.
vestrel::BaseError* writeNounText(BaseNoun& noun, std::string& text, std::size_t& byteLength);
// One noun read back from such text; it comes with its reference in the
// calling thread's release pool.
vestrel::BaseError* readNounText(std::string_view text, BaseNoun*& noun);

} // namespace orvane::app
