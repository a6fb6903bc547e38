#include "orvane/platform/mapi/PropertyBag.h"

#include "orvane/platform/mapi/Mapi.h"

#include <algorithm>
#include <cstring>
#include <vestrel/TextEncoding.h>
#include <vestrel/WideText.h>

namespace orvane::platform::mapi {

namespace {

template <typename... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
template <typename... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

ULONG storedType(const OwnedProp& prop) {
    if (std::holds_alternative<ErrorValue>(prop.value)) {
        return PT_ERROR;
    }
    return PROP_TYPE(prop.tag);
}

void* more(std::size_t size, void* parent) {
    void* buffer = nullptr;
    if (FAILED(MAPIAllocateMore(static_cast<ULONG>(size), parent, &buffer))) {
        throw std::bad_alloc();
    }
    return buffer;
}

char* copyNarrow(const std::string& text, void* parent) {
    auto* out = static_cast<char*>(more(text.size() + 1, parent));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

char16_t* copyWide(const std::u16string& text, void* parent) {
    auto* out = static_cast<char16_t*>(more((text.size() + 1) * sizeof(char16_t), parent));
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return out;
}

SBinary copyBinary(const Bytes& bytes, void* parent) {
    SBinary bin{static_cast<ULONG>(bytes.size()), nullptr};
    bin.lpb = static_cast<BYTE*>(more(bytes.empty() ? 1 : bytes.size(), parent));
    std::copy(bytes.begin(), bytes.end(), bin.lpb);
    return bin;
}

std::string toUtf8(const std::u16string& text) {
    return vestrel::toNarrow(text, vestrel::kEncodingUtf8);
}
std::u16string toUtf16(const std::string& text) {
    return vestrel::fromNarrow(text, vestrel::kEncodingUtf8);
}

void setError(SPropValue& out, ULONG tag, SCODE code) {
    out.ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(tag));
    out.Value.err = code;
}

} // namespace

PropertyBag& PropertyBag::set(ULONG tag, OwnedValue value) {
    if (std::holds_alternative<ErrorValue>(value)) {
        tag = PROP_TAG(PT_ERROR, PROP_ID(tag));
    }
    remove(tag);
    props_.push_back(OwnedProp{tag, std::move(value)});
    return *this;
}

PropertyBag& PropertyBag::setError(ULONG tag, SCODE code) {
    return set(tag, ErrorValue{code});
}

PropertyBag& PropertyBag::remove(ULONG tag) {
    std::erase_if(props_, [tag](const OwnedProp& p) { return PROP_ID(p.tag) == PROP_ID(tag); });
    return *this;
}

const OwnedProp* PropertyBag::find(ULONG tag) const {
    auto it = std::find_if(props_.begin(), props_.end(),
                           [tag](const OwnedProp& p) { return PROP_ID(p.tag) == PROP_ID(tag); });
    return it == props_.end() ? nullptr : &*it;
}

std::string PropertyBag::text(ULONG tag, std::string fallback) const {
    const OwnedProp* prop = find(tag);
    if (prop == nullptr) {
        return fallback;
    }
    if (const auto* narrow = std::get_if<std::string>(&prop->value)) {
        return *narrow;
    }
    if (const auto* wide = std::get_if<std::u16string>(&prop->value)) {
        return toUtf8(*wide);
    }
    return fallback;
}

LONG PropertyBag::number(ULONG tag, LONG fallback) const {
    const OwnedProp* prop = find(tag);
    if (prop != nullptr) {
        if (const auto* value = std::get_if<LONG>(&prop->value)) {
            return *value;
        }
    }
    return fallback;
}

Bytes PropertyBag::binary(ULONG tag) const {
    const OwnedProp* prop = find(tag);
    if (prop != nullptr) {
        if (const auto* value = std::get_if<Bytes>(&prop->value)) {
            return *value;
        }
    }
    return {};
}

void fillOwnedValue(const OwnedProp& prop, ULONG requestedTag, SPropValue& out, void* parent) {
    ULONG type = PROP_TYPE(requestedTag);
    ULONG stored = storedType(prop);
    if (stored == PT_ERROR) {
        setError(out, requestedTag, std::get<ErrorValue>(prop.value).code);
        return;
    }
    if (type == PT_UNSPECIFIED) {
        type = stored;
    }
    out.ulPropTag = PROP_TAG(type, PROP_ID(requestedTag));
    bool filled = std::visit(
        Overloaded{
            [&](LONG v) {
                if (type != PT_LONG) {
                    return false;
                }
                out.Value.l = v;
                return true;
            },
            [&](bool v) {
                if (type != PT_BOOLEAN) {
                    return false;
                }
                out.Value.b = v ? 1 : 0;
                return true;
            },
            [&](LONGLONG v) {
                if (type != PT_I8) {
                    return false;
                }
                out.Value.li = v;
                return true;
            },
            [&](double v) {
                if (type != PT_DOUBLE) {
                    return false;
                }
                out.Value.dbl = v;
                return true;
            },
            [&](const std::string& v) {
                if (type == PT_STRING8) {
                    out.Value.lpszA = copyNarrow(v, parent);
                } else if (type == PT_UNICODE) {
                    out.Value.lpszW = copyWide(toUtf16(v), parent);
                } else {
                    return false;
                }
                return true;
            },
            [&](const std::u16string& v) {
                if (type == PT_UNICODE) {
                    out.Value.lpszW = copyWide(v, parent);
                } else if (type == PT_STRING8) {
                    out.Value.lpszA = copyNarrow(toUtf8(v), parent);
                } else {
                    return false;
                }
                return true;
            },
            [&](const FILETIME& v) {
                if (type != PT_SYSTIME) {
                    return false;
                }
                out.Value.ft = v;
                return true;
            },
            [&](const Bytes& v) {
                if (type != PT_BINARY) {
                    return false;
                }
                out.Value.bin = copyBinary(v, parent);
                return true;
            },
            [&](const std::vector<std::string>& v) {
                if (type != PT_MV_STRING8 && type != PT_MV_UNICODE) {
                    return false;
                }
                auto count = static_cast<ULONG>(v.size());
                if (type == PT_MV_STRING8) {
                    auto** items = static_cast<char**>(more(sizeof(char*) * (count + 1), parent));
                    for (ULONG i = 0; i < count; ++i) {
                        items[i] = copyNarrow(v[i], parent);
                    }
                    out.Value.MVszA = {count, items};
                } else {
                    auto** items =
                        static_cast<char16_t**>(more(sizeof(char16_t*) * (count + 1), parent));
                    for (ULONG i = 0; i < count; ++i) {
                        items[i] = copyWide(toUtf16(v[i]), parent);
                    }
                    out.Value.MVszW = {count, items};
                }
                return true;
            },
            [&](const std::vector<std::u16string>& v) {
                std::vector<std::string> narrow;
                for (const auto& item : v) {
                    narrow.push_back(toUtf8(item));
                }
                if (type == PT_MV_UNICODE) {
                    auto count = static_cast<ULONG>(v.size());
                    auto** items =
                        static_cast<char16_t**>(more(sizeof(char16_t*) * (count + 1), parent));
                    for (ULONG i = 0; i < count; ++i) {
                        items[i] = copyWide(v[i], parent);
                    }
                    out.Value.MVszW = {count, items};
                    return true;
                }
                if (type != PT_MV_STRING8) {
                    return false;
                }
                auto count = static_cast<ULONG>(narrow.size());
                auto** items = static_cast<char**>(more(sizeof(char*) * (count + 1), parent));
                for (ULONG i = 0; i < count; ++i) {
                    items[i] = copyNarrow(narrow[i], parent);
                }
                out.Value.MVszA = {count, items};
                return true;
            },
            [&](const std::vector<Bytes>& v) {
                if (type != PT_MV_BINARY) {
                    return false;
                }
                auto count = static_cast<ULONG>(v.size());
                auto* items = static_cast<SBinary*>(more(sizeof(SBinary) * (count + 1), parent));
                for (ULONG i = 0; i < count; ++i) {
                    items[i] = copyBinary(v[i], parent);
                }
                out.Value.MVbin = {count, items};
                return true;
            },
            [&](const ErrorValue&) { return false; },
        },
        prop.value);
    if (!filled) {
        setError(out, requestedTag, MAPI_E_NOT_FOUND);
    }
}

bool fillPropValue(const PropertyBag& bag, ULONG requestedTag, SPropValue& out, void* parent) {
    const OwnedProp* prop = bag.find(requestedTag);
    if (prop == nullptr) {
        setError(out, requestedTag, MAPI_E_NOT_FOUND);
        return false;
    }
    fillOwnedValue(*prop, requestedTag, out, parent);
    return PROP_TYPE(out.ulPropTag) != PT_ERROR;
}

OwnedProp ownedFromPropValue(const SPropValue& value) {
    const PV& v = value.Value;
    switch (PROP_TYPE(value.ulPropTag)) {
    case PT_LONG:
        return {value.ulPropTag, v.l};
    case PT_BOOLEAN:
        return {value.ulPropTag, v.b != 0};
    case PT_I8:
        return {value.ulPropTag, v.li};
    case PT_DOUBLE:
        return {value.ulPropTag, v.dbl};
    case PT_STRING8:
        return {value.ulPropTag, std::string(v.lpszA != nullptr ? v.lpszA : "")};
    case PT_UNICODE:
        return {value.ulPropTag, std::u16string(v.lpszW != nullptr ? v.lpszW : u"")};
    case PT_SYSTIME:
        return {value.ulPropTag, v.ft};
    case PT_BINARY:
        return {value.ulPropTag, Bytes(v.bin.lpb, v.bin.lpb + v.bin.cb)};
    case PT_MV_STRING8: {
        std::vector<std::string> items;
        for (ULONG i = 0; i < v.MVszA.cValues; ++i) {
            items.emplace_back(v.MVszA.lppszA[i]);
        }
        return {value.ulPropTag, items};
    }
    case PT_MV_UNICODE: {
        std::vector<std::u16string> items;
        for (ULONG i = 0; i < v.MVszW.cValues; ++i) {
            items.emplace_back(v.MVszW.lppszW[i]);
        }
        return {value.ulPropTag, items};
    }
    default:
        return {PROP_TAG(PT_ERROR, PROP_ID(value.ulPropTag)),
                ErrorValue{PROP_TYPE(value.ulPropTag) == PT_ERROR ? v.err : MAPI_E_NO_SUPPORT}};
    }
}

std::optional<int> compareOwnedValues(const OwnedValue& a, const OwnedValue& b) {
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    auto asText = [](const OwnedValue& v) -> std::optional<std::u16string> {
        if (const auto* n = std::get_if<std::string>(&v)) {
            return vestrel::toLowerCopy(toUtf16(*n));
        }
        if (const auto* w = std::get_if<std::u16string>(&v)) {
            return vestrel::toLowerCopy(*w);
        }
        return std::nullopt;
    };
    auto asNumber = [](const OwnedValue& v) -> std::optional<long double> {
        if (const auto* l = std::get_if<LONG>(&v)) {
            return *l;
        }
        if (const auto* i = std::get_if<LONGLONG>(&v)) {
            return static_cast<long double>(*i);
        }
        if (const auto* d = std::get_if<double>(&v)) {
            return *d;
        }
        if (const auto* f = std::get_if<bool>(&v)) {
            return *f ? 1 : 0;
        }
        return std::nullopt;
    };
    if (auto ta = asText(a), tb = asText(b); ta && tb) {
        return sign(*ta, *tb);
    }
    if (auto na = asNumber(a), nb = asNumber(b); na && nb) {
        return sign(*na, *nb);
    }
    const auto* fa = std::get_if<FILETIME>(&a);
    const auto* fb = std::get_if<FILETIME>(&b);
    if (fa != nullptr && fb != nullptr) {
        auto ua = (static_cast<ULONGLONG>(fa->dwHighDateTime) << 32) | fa->dwLowDateTime;
        auto ub = (static_cast<ULONGLONG>(fb->dwHighDateTime) << 32) | fb->dwLowDateTime;
        return sign(ua, ub);
    }
    const auto* ba = std::get_if<Bytes>(&a);
    const auto* bb = std::get_if<Bytes>(&b);
    if (ba != nullptr && bb != nullptr) {
        for (std::size_t i = 0; i < ba->size() && i < bb->size(); ++i) {
            if ((*ba)[i] != (*bb)[i]) {
                return (*ba)[i] < (*bb)[i] ? -1 : 1;
            }
        }
        return sign(ba->size(), bb->size());
    }
    return std::nullopt;
}

} // namespace orvane::platform::mapi
