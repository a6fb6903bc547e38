#pragma once

#include "orvane/addin/InspectorEvents.h"
#include "orvane/addin/Item.h"

#include <memory>
#include <string>

namespace orvane::addin {

class Inspector {
public:
    virtual ~Inspector() = default;
    // Null when the window shows no item.
    virtual ItemPtr currentItem() = 0;
    virtual std::u16string caption() = 0;
    // Whether the word processor is its editor, and the name of the document
    // it edits there.
    virtual bool usesWordEditor() = 0;
    virtual std::u16string wordDocumentName() = 0;
    virtual void advise(InspectorEvents* sink) = 0;
};
using InspectorPtr = std::shared_ptr<Inspector>;

} // namespace orvane::addin
