#pragma once

#include "orvane/model/NounKind.h"

namespace orvane {

class FileInstance : public NounKind<FileInstance, BaseNoun> {
public:
    static constexpr const char16_t* kClassName = u"com.vestrel.orvane.nouns.FileInstance";
    static constexpr const char16_t* kDumpTitle = u"FileInstance {\n";

    bool isFileInstance() const override { return true; }

    // The same "Path" as a folder's.
    bool hasPath() const { return hasProperty(kPathKey); }
    std::u16string getPath() const { return getStringProperty(kPathKey); }
    vestrel::BaseError* setPath(std::u16string_view path) {
        return setStringProperty(kPathKey, path);
    }
    bool hasLastModified() const { return hasProperty("LastModified"); }
    vestrel::DateTime getLastModified() const { return getDateProperty("LastModified"); }
    vestrel::BaseError* setLastModified(const vestrel::DateTime& date) {
        return setDateProperty("LastModified", date);
    }
    bool hasCreationDate() const { return hasProperty("CreationDate"); }
    vestrel::DateTime getCreationDate() const { return getDateProperty("CreationDate"); }
    vestrel::BaseError* setCreationDate(const vestrel::DateTime& date) {
        return setDateProperty("CreationDate", date);
    }
    bool hasSize() const { return hasProperty(kSizeKey); }
    std::int64_t getSize() const { return getInt64Property(kSizeKey); }
    vestrel::BaseError* setSize(std::int64_t size) { return setInt64Property(kSizeKey, size); }
    bool hasPhysicalSize() const { return hasProperty("PhysicalSize"); }
    std::int64_t getPhysicalSize() const { return getInt64Property("PhysicalSize"); }
    vestrel::BaseError* setPhysicalSize(std::int64_t size) {
        return setInt64Property("PhysicalSize", size);
    }
    bool hasCreator() const { return hasProperty("Creator"); }
    std::int32_t getCreator() const { return getIntProperty("Creator"); }
    vestrel::BaseError* setCreator(std::int32_t creator) {
        return setIntProperty("Creator", creator);
    }
    bool hasFileType() const { return hasProperty("FileType"); }
    std::int32_t getFileType() const { return getIntProperty("FileType"); }
    vestrel::BaseError* setFileType(std::int32_t type) { return setIntProperty("FileType", type); }
    bool hasHowRelated() const { return hasProperty("HowRelated.tmp"); }
    std::u16string getHowRelated() const { return getStringProperty("HowRelated.tmp"); }
    vestrel::BaseError* setHowRelated(std::u16string_view how) {
        return setStringProperty("HowRelated.tmp", how);
    }
};

} // namespace orvane
