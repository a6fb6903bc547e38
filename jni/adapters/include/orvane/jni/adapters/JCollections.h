#pragma once

// Adapters of the Java collections the server hands over or takes.

#include "orvane/jni/adapters/JavaAdapter.h"

#include <memory>
#include <string>
#include <string_view>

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

class JSet;
class JIterator;

// java.util.HashMap, read only.
class JHashMap : public JavaAdapter {
public:
    explicit JHashMap(WrapObject wrapped);

    // Null when Java answers null.
    std::unique_ptr<JSet> keySet();
    // The value as a new local reference, or null.
    jobject get(jobject key);
    jobject get(std::string_view key);

protected:
    void init() override;

private:
    jmethodID keySetId = nullptr;
    jmethodID getId = nullptr;
};

// java.util.Set
class JSet : public JavaAdapter {
public:
    explicit JSet(WrapObject wrapped);
    // Null when Java answers null.
    std::unique_ptr<JIterator> iterator();

protected:
    void init() override;

private:
    jmethodID iteratorId = nullptr;
};

// java.util.Iterator
class JIterator : public JavaAdapter {
public:
    explicit JIterator(WrapObject wrapped);
    bool hasNext();
    // The next element as a new local reference.
    jobject next();

protected:
    void init() override;

private:
    jmethodID hasNextId = nullptr;
    jmethodID nextId = nullptr;
};

} // namespace orvane
