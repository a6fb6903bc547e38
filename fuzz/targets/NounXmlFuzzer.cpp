// Noun XML: one noun and a noun vector, as documents and the clipboard
// hold them.
#include "orvane/xml/NounXml.h"
#include "vestrel/ReleasePool.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vestrel::ReleasePool pool;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    orvane::BaseNoun* noun = nullptr; // its reference is in the pool
    orvane::xmlTextToNoun(text, noun);
    orvane::NounVector nouns;
    orvane::xmlTextToNouns(text, nouns);
    orvane::BaseNoun::releaseAll(nouns);
    return 0;
}
