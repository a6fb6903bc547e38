#pragma once

// A crawled message with its sender, recipients and attachments in one
// block of bytes, handed to the server's Java side in one call instead of
// as a Java object for each noun and each of its values: building those
// cost the crawl more than packing and reading the block.

#include "orvane/model/BaseNoun.h"

#include <string>

namespace orvane {

class PackedMail {
public:
    // The block in the packed form of PackedNoun, names spelled out: an
    // array of the message's struct, the sender's (nil when there is none),
    // an array of the recipients' and one of the attachments'. Each struct
    // holds what a Java noun of the noun is made from: its integer, flag,
    // text and date properties as its getters read them (texts in plain
    // UTF-8), nothing else.
    static void pack(BaseNoun& message, BaseNoun* sender, const NounVector& recipients,
                     const NounVector& attachments, std::string& out);
};

} // namespace orvane
