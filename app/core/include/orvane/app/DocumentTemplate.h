#pragma once

#include <string>

namespace orvane::app {

// One kind of document the program opens, chosen by file extension. Both
// kinds share the main frame, so each always holds one document.
class DocumentTemplate {
public:
    virtual ~DocumentTemplate() = default;
    // The extension without its dot, e.g. "ovn".
    virtual std::u16string extension() const = 0;
    // Replaces the template's document by a new, untitled one.
    virtual bool newDocument() = 0;
    virtual bool openDocument(const std::u16string& path) = 0;
};

} // namespace orvane::app
