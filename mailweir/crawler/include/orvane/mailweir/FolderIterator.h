#pragma once

// Walks the folders marked for crawling, store by store.

#include <vector>
#include <vestrel/BaseError.h>

namespace orvane {

class MAPIFolder;
class MAPIManager;

class FolderIterator {
public:
    explicit FolderIterator(MAPIManager* manager) : manager_(manager) {}

    vestrel::BaseError* reset();
    bool hasMore() const;
    vestrel::BaseError* next(MAPIFolder*& folder);

private:
    MAPIManager* manager_;
    std::vector<MAPIFolder*> folders_;
    int index_ = -1;
    int count_ = 0;
};

} // namespace orvane
