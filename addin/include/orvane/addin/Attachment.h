#pragma once

#include <string>

namespace orvane::addin {

class Attachment {
public:
    virtual ~Attachment() = default;
    virtual std::u16string fileName() = 0;
    virtual std::u16string displayName() = 0;
};

} // namespace orvane::addin
