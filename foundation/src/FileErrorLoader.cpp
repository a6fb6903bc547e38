#include "vestrel/FileErrorLoader.h"

#include "ErrorTextFile.h"
#include "vestrel/LocalizedError.h"

namespace vestrel {

namespace {

BaseError* makeFileError(ErrorTextFile::Status status, const std::u16string& path) {
    const bool missing = status == ErrorTextFile::Status::kCannotOpen;
    auto* error = new LocalizedError(u"com.vestrel.error",
                                     missing ? u"couldNotFindFile" : u"badErrorFileParsing");
    error->setDefaultText(missing ? u"Could not register error file : ^File^."
                                  : u"Found but could not parse error file : ^File^.");
    error->addParameter(u"File", path);
    return error;
}

} // namespace

void FileErrorLoader::addDefinition(ErrorDefinition definition) {
    ErrorLoader::addDefinition(std::move(definition));
}

bool FileErrorLoader::findDefinition(Language language, std::u16string_view package,
                                     std::u16string_view id, ErrorDefinition& out) const {
    if (ErrorLoader::findDefinition(language, package, id, out)) {
        return true;
    }
    if (package != package_) {
        return false;
    }
    // Read directly: a failed look-up makes no error object.
    ErrorTextFile file;
    if (ErrorTextFile::read(path_, file) != ErrorTextFile::Status::kRead) {
        return false;
    }
    return findIn(file.entries, language, package, id, out);
}

BaseError* FileErrorLoader::readDefinitions(std::vector<ErrorDefinition>& out) const {
    ErrorTextFile file;
    const auto status = ErrorTextFile::read(path_, file);
    if (status != ErrorTextFile::Status::kRead) {
        return makeFileError(status, path_);
    }
    out = std::move(file.entries);
    return nullptr;
}

BaseError* FileErrorLoader::load(std::u16string path) {
    path_ = std::move(path);
    ErrorTextFile file;
    const auto status = ErrorTextFile::read(path_, file);
    if (status != ErrorTextFile::Status::kRead) {
        return makeFileError(status, path_);
    }
    language_ = file.language;
    package_ = std::move(file.package);
    filePriority_ = file.priority;
    for (auto& entry : file.entries) {
        if (entry.critical) {
            addDefinition(std::move(entry));
        }
    }
    return nullptr;
}

} // namespace vestrel
