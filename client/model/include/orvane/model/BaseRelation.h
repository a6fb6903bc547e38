#pragma once

// A relation between two nouns, made by the desktop watcher when one file
// came from another, and sent to the server as source, destination and
// type name. The kinds (HasRevision, HasRendition, SaveSync) differ only in
// their type name.

#include "orvane/model/BaseNoun.h"
#include "vestrel/ReferenceCount.h"

#include <string>

namespace orvane {

class BaseRelation : public vestrel::ReferenceCount {
public:
    // One reference for the creator; holds one reference on each noun that
    // is not null until it is destroyed.
    BaseRelation(BaseNoun* source, BaseNoun* destination);
    ~BaseRelation() override;
    BaseRelation(const BaseRelation&) = delete;
    BaseRelation& operator=(const BaseRelation&) = delete;

    // The relation's type name; empty for a plain relation.
    virtual std::u16string getType() const { return {}; }

    BaseNoun* getSource() const { return source_; }
    BaseNoun* getDestination() const { return destination_; }

private:
    BaseNoun* source_;
    BaseNoun* destination_;
};

} // namespace orvane
