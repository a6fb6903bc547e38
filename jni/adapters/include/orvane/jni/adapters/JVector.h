#pragma once

#include "orvane/jni/adapters/JavaAdapter.h"

#include <cstdint>
#include <string>

namespace orvane {

// java.util.Vector
class JVector : public JavaAdapter {
public:
    // A new, empty Vector.
    JVector();
    explicit JVector(WrapObject wrapped);

    void addElement(const JavaAdapter& element);
    void addElement(jobject element);
    std::int32_t size();
    // The element at index, a Java String, with each of its UTF-8 bytes
    // widened to one unit (so only 7-bit text keeps its form). An element
    // that is not a String (or null) reads as empty text.
    std::u16string stringAt(std::int32_t index);

protected:
    void init() override;

private:
    jmethodID addElementId = nullptr;
    jmethodID elementAtId = nullptr;
    jmethodID sizeId = nullptr;
};

} // namespace orvane
