#pragma once

// The argument errors of the server interface. Each is a new localized
// error of the package "com.vestrel.orvane.vovavaroziproxy" with severity 5
// (an argument error, not something to show the user), autoreleased.

#include "vestrel/BaseError.h"

#include <string>
#include <string_view>

namespace orvane {

inline constexpr const char16_t* kProxyPackage = u"com.vestrel.orvane.vovavaroziproxy";

vestrel::BaseError* makeMissingParamError(std::u16string_view name);
vestrel::BaseError* makeBadVectorTypeError(std::u16string_view name, std::u16string_view type);
vestrel::BaseError* makeIncompleteRelationError();
vestrel::BaseError* makeDifferingSyncNounsError();
vestrel::BaseError* makeDefinedOutputNounError(std::u16string_view name);
vestrel::BaseError* makeNounIncompleteError(std::u16string_view type, std::u16string_view property);

} // namespace orvane
