#pragma once

// The root of every noun: an item that the system relates to others (a mail
// message, a file, a folder, a person, a group, a plug-in, a project). A
// noun has no data of its own beyond its reference counts; everything it
// knows is a property in its bag, so it travels to the server as one struct.

#include "orvane/model/RPCInterface.h"
#include "vestrel/PropertyValue.h"
#include "vestrel/ReferenceCount.h"
#include "vestrel/ValueList.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class BaseNoun;

// Nouns held by a vector each carry one reference of the vector's holder;
// releaseAll gives them back.
using NounVector = std::vector<BaseNoun*>;

// How getPropertyType reports a member; the numbers are fixed.
enum NounPropertyType : int {
    kNounPropertyNone = 0,
    kNounPropertyInteger = 1,
    kNounPropertyBoolean = 2,
    kNounPropertyString = 3,
    kNounPropertyDouble = 4,
    kNounPropertyDate = 5,
};

inline constexpr const char* kTypeKey = "Type";
inline constexpr const char* kNameKey = "Name";
inline constexpr const char* kUrlKey = "URL";
// Shared by more than one kind.
inline constexpr const char* kPathKey = "Path";
inline constexpr const char* kSizeKey = "Size";

// Getters never fail: a missing or unreadable property gives the getter's
// default (false, -1, -1.0, an empty text, an all-zero date, 0 for 32-bit
// integers). Ask hasProperty to tell a stored default from a missing one.
// Setters return the bag's error.
class BaseNoun : public vestrel::ReferenceCount, public RPCInterface {
public:
    static constexpr const char16_t* kClassName = u"com.vestrel.orvane.nouns.BaseNoun";

    // One reference for the creator; "Type" is the class chain.
    BaseNoun();
    // One reference for the creator; a deep copy of the other's properties,
    // "Type" included and not stamped again.
    BaseNoun(const BaseNoun& other);
    BaseNoun& operator=(const BaseNoun&) = delete;
    ~BaseNoun() override;

    virtual std::u16string getClassName() const;
    // Only the noun's own class name matches, never a base class name.
    virtual bool isClass(std::u16string_view className) const;
    // A copy of the same class, its one reference in the thread's release
    // pool; null when it cannot be allocated.
    virtual BaseNoun* clone() const;

    using RPCInterface::getBoolProperty;
    using RPCInterface::getDateProperty;
    using RPCInterface::getDoubleProperty;
    using RPCInterface::getInt64Property;
    using RPCInterface::getPropertyCount;
    using RPCInterface::getStringProperty;

    virtual bool hasProperty(const char* key) const;
    virtual int getPropertyCount() const;
    virtual NounPropertyType getPropertyType(const char* key) const;
    virtual NounPropertyType getPropertyTypeAt(int index) const;
    // The key without ":long"; empty on error.
    virtual std::string getPropertyKeyAt(int index) const;
    // -1 when absent.
    virtual int findProperty(const char* key) const;

    virtual bool getBoolProperty(const char* key) const;
    virtual vestrel::BaseError* setBoolProperty(const char* key, bool value);
    virtual std::int64_t getInt64Property(const char* key) const;
    virtual vestrel::BaseError* setInt64Property(const char* key, std::int64_t value);
    virtual double getDoubleProperty(const char* key) const;
    virtual vestrel::BaseError* setDoubleProperty(const char* key, double value);
    virtual std::u16string getStringProperty(const char* key) const;
    virtual vestrel::BaseError* setStringProperty(const char* key, std::u16string_view value);
    virtual vestrel::DateTime getDateProperty(const char* key) const;
    virtual vestrel::BaseError* setDateProperty(const char* key, const vestrel::DateTime& value);
    // Held as the unsigned 32-bit number in a 64-bit property, so -1 is
    // stored as 4294967295; 0 when absent or when the 64-bit value is -1.
    virtual std::int32_t getIntProperty(const char* key) const;
    virtual vestrel::BaseError* setIntProperty(const char* key, std::int32_t value);

    // Every property as a named value, in member order, "Type" included.
    virtual vestrel::ValueList getProperties();
    // Stores each value by its kind; errors are dropped.
    virtual vestrel::BaseError* setProperties(const vestrel::ValueList& values);
    virtual vestrel::PropertyValue getPropertyValue(const char* key) const;
    // A value of kind none stores nothing; errors are dropped.
    virtual vestrel::BaseError* setPropertyValue(const vestrel::PropertyValue& value);

    virtual bool isMessage() const { return false; }
    virtual bool isFileInstance() const { return false; }
    virtual bool isPerson() const { return false; }
    virtual bool isProject() const { return false; }

    // The class title, the properties one per line indented by 2, "\n}".
    virtual std::u16string dump();

    bool hasName() const { return hasProperty(kNameKey); }
    std::u16string getName() const { return getStringProperty(kNameKey); }
    vestrel::BaseError* setName(std::u16string_view name) {
        return setStringProperty(kNameKey, name);
    }
    bool hasType() const { return hasProperty(kTypeKey); }
    std::u16string getType() const { return getStringProperty(kTypeKey); }
    vestrel::BaseError* setType(std::u16string_view type) {
        return setStringProperty(kTypeKey, type);
    }
    bool hasURL() const { return hasProperty(kUrlKey); }
    std::u16string getURL() const { return getStringProperty(kUrlKey); }
    vestrel::BaseError* setURL(std::u16string_view url) { return setStringProperty(kUrlKey, url); }

    // Equal URLs when both have one, else equal names when both have one;
    // classes are not compared.
    bool isSameNoun(const BaseNoun* other) const;

    // Drops one reference on every element, first to last, and empties the
    // vector.
    static void releaseAll(NounVector& nouns);

protected:
    // Puts a class name in front of the "Type" chain; each constructor level
    // calls it with its own class name.
    void stampType(std::u16string_view className);
    virtual std::u16string dumpTitle() const { return u"BaseNoun {\n"; }
};

} // namespace orvane
