#pragma once

#include "orvane/addin/Attachment.h"

#include <string_view>

namespace orvane::addin {

class ItemEvents {
public:
    virtual void attachmentRead(Attachment& attachment) = 0;
    virtual void propertyChange(std::u16string_view name) = 0;
    virtual void send() = 0;
    virtual void write() = 0;

protected:
    ~ItemEvents() = default;
};

} // namespace orvane::addin
