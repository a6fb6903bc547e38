#pragma once

#include "vestrel/ErrorLoader.h"

#include <memory>
#include <mutex>
#include <string>

namespace vestrel {

struct ErrorTextFile;

// The definitions of one error-text file (one package). The entries marked
// critical stay in memory for good; the others are answered from the file as
// last parsed, which is read again when it has changed (another file, size or
// modification time), so edits to them apply at once. Look-ups may come from
// several threads.
class FileErrorLoader : public ErrorLoader {
public:
    FileErrorLoader();
    ~FileErrorLoader() override;

    void addDefinition(ErrorDefinition definition) override;
    // Memory first; then, for the loader's own package, the file. A file
    // that can no longer be read answers false.
    bool findDefinition(Language language, std::u16string_view package, std::u16string_view id,
                        ErrorDefinition& out) const override;
    // Every entry of the file, critical or not.
    BaseError* readDefinitions(std::vector<ErrorDefinition>& out) const override;

    // Reads the file; keeps its header and its critical entries. Returns a
    // couldNotFindFile or badErrorFileParsing error (package
    // com.vestrel.error, parameter File) and then changes nothing but the path.
    virtual BaseError* load(std::u16string path);

    const std::u16string& getPath() const { return path_; }
    Language getLanguage() const { return language_; }
    const std::u16string& getPackage() const { return package_; }
    // The file's own Priority header; the registry orders by getPriority().
    int getFilePriority() const { return filePriority_; }

private:
    // The file as last parsed; read again when it changed since.
    std::shared_ptr<const ErrorTextFile> currentFile() const;

    std::u16string path_;
    mutable std::mutex parsedLock_;
    mutable std::shared_ptr<const ErrorTextFile> parsed_;
    Language language_ = kLanguageAmericanEnglish;
    std::u16string package_;
    int filePriority_ = 5;
};

} // namespace vestrel
