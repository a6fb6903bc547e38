#include "orvane/ProxyErrors.h"

#include "vestrel/LocalizedError.h"

#include <initializer_list>
#include <utility>

namespace orvane {

namespace {

using Parameter = std::pair<std::u16string_view, std::u16string_view>;

vestrel::BaseError* makeProxyError(const char16_t* id, const char16_t* text,
                                   std::initializer_list<Parameter> parameters = {}) {
    auto* error = new vestrel::LocalizedError(kProxyPackage, id);
    for (const Parameter& parameter : parameters) {
        error->addParameter(parameter.first, std::u16string(parameter.second));
    }
    error->setDefaultText(text);
    error->setSeverity(vestrel::kSeverityImplement);
    return error;
}

} // namespace

vestrel::BaseError* makeMissingParamError(std::u16string_view name) {
    return makeProxyError(u"errMissingParam", u"The ^name^ pararameter is undefined.",
                          {{u"name", name}});
}

vestrel::BaseError* makeBadVectorTypeError(std::u16string_view name, std::u16string_view type) {
    return makeProxyError(u"errBadVectorType", u"The ^name^ vector must only contain ^type^ nouns.",
                          {{u"name", name}, {u"type", type}});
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
                          u"Return ^name^ must have initial value of NULL.", {{u"name", name}});
}

vestrel::BaseError* makeNounIncompleteError(std::u16string_view type,
                                            std::u16string_view property) {
    return makeProxyError(u"errNounIncomplete",
                          u"A ^type^ must have a ^property^ property before it can be created.",
                          {{u"type", type}, {u"property", property}});
}

} // namespace orvane
