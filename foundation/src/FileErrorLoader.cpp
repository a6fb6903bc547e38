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

FileErrorLoader::FileErrorLoader() = default;
FileErrorLoader::~FileErrorLoader() = default;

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
    const auto file = currentFile();
    return file && findIn(file->entries, language, package, id, out);
}

std::shared_ptr<const ErrorTextFile> FileErrorLoader::currentFile() const {
    std::shared_ptr<const ErrorTextFile> parsed;
    {
        std::lock_guard guard(parsedLock_);
        parsed = parsed_;
    }
    FileIdentity now;
    if (!ErrorTextFile::identify(path_, now)) {
        return nullptr;
    }
    if (parsed && parsed->settled && parsed->identity == now) {
        return parsed;
    }
    // Read outside the lock: other look-ups go on meanwhile, at worst
    // reading the same file too.
    auto file = std::make_shared<ErrorTextFile>();
    if (ErrorTextFile::read(path_, *file) != ErrorTextFile::Status::kRead) {
        return nullptr;
    }
    std::lock_guard guard(parsedLock_);
    parsed_ = file;
    return file;
}

BaseError* FileErrorLoader::readDefinitions(std::vector<ErrorDefinition>& out) const {
    ErrorTextFile file;
    const auto status = ErrorTextFile::read(path_, file);
    if (status != ErrorTextFile::Status::kRead) {
        return makeFileError(status, path_);
    }
    out = file.entries;
    std::lock_guard guard(parsedLock_);
    parsed_ = std::make_shared<const ErrorTextFile>(std::move(file));
    return nullptr;
}

BaseError* FileErrorLoader::load(std::u16string path) {
    path_ = std::move(path);
    auto file = std::make_shared<ErrorTextFile>();
    const auto status = ErrorTextFile::read(path_, *file);
    if (status != ErrorTextFile::Status::kRead) {
        return makeFileError(status, path_);
    }
    language_ = file->language;
    package_ = file->package;
    filePriority_ = file->priority;
    for (const auto& entry : file->entries) {
        if (entry.critical) {
            addDefinition(entry);
        }
    }
    std::lock_guard guard(parsedLock_);
    parsed_ = std::move(file);
    return nullptr;
}

} // namespace vestrel
