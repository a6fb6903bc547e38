#include "orvane/server/ProxyErrors.h"

#include "vestrel/LocalizedError.h"

#include <initializer_list>
#include <utility>

namespace orvane {

namespace {

vestrel::BaseError* makeProxyError(const char16_t* id, const char16_t* text,
                                   std::initializer_list<vestrel::ErrorParameter> parameters = {}) {
    return vestrel::makeLocalizedError(kProxyPackage, id, text, vestrel::kSeverityImplement,
                                       parameters);
}

} // namespace

vestrel::BaseError* makeMissingParamError(std::u16string_view name) {
    return makeProxyError(u"errMissingParam", u"The ^name^ pararameter is undefined.",
                          {{u"name", std::u16string(name)}});
}

vestrel::BaseError* makeBadVectorTypeError(std::u16string_view name, std::u16string_view type) {
    return makeProxyError(u"errBadVectorType", u"The ^name^ vector must only contain ^type^ nouns.",
                          {{u"name", std::u16string(name)}, {u"type", std::u16string(type)}});
}

vestrel::BaseError* makeIncompleteRelationError() {
    return makeProxyError(u"errIncompleteRelation", u"Relationships must be between two nouns.");
}

vestrel::BaseError* makeDifferingSyncNounsError() {
    return makeProxyError(u"errDifferingSyncNouns",
                          u"All relationships must have the same source noun when syncronizing.");
}

vestrel::BaseError* makeDefinedOutputNounError(std::u16string_view name) {
    return makeProxyError(u"errDefinedOutputNoun",
                          u"Return ^name^ must have initial value of NULL.",
                          {{u"name", std::u16string(name)}});
}

vestrel::BaseError* makeNounIncompleteError(std::u16string_view type,
                                            std::u16string_view property) {
    return makeProxyError(
        u"errNounIncomplete", u"A ^type^ must have a ^property^ property before it can be created.",
        {{u"type", std::u16string(type)}, {u"property", std::u16string(property)}});
}

} // namespace orvane
