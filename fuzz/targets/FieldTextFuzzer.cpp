// The changes another program announces of its name field on the
// accessibility bus, applied to the text read of it: texts of any bytes,
// offsets and lengths of any value, and bodies of any bytes taken as the
// signal's. The name kept is always valid UTF-8 of bounded size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <glib.h>
#include <orvane/platform/desktop/atspi/FieldText.h>
#include <string>
#include <string_view>

namespace {

using orvane::platform::desktop::FieldText;

// A record: a tag byte, a 16-bit length, that many bytes.
// Tag 0: a reading of the whole text. Tag 1: a change built of a kind byte,
// two 32-bit numbers and the text inserted. Tag 2: a signal body as bytes.
void apply(FieldText& field, std::uint8_t tag, std::string_view bytes) {
    switch (tag % 3) {
    case 0:
        field.read(bytes);
        return;
    case 1: {
        if (bytes.size() < 9) {
            return;
        }
        static constexpr const char* kKinds[] = {"insert", "delete", "insert:system", "replace"};
        std::int32_t offset = 0;
        std::int32_t length = 0;
        std::memcpy(&offset, bytes.data() + 1, 4);
        std::memcpy(&length, bytes.data() + 5, 4);
        const std::string text(bytes.substr(9));
        if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
            return;
        }
        GVariant* body = g_variant_ref_sink(
            g_variant_new("(siiva{sv})", kKinds[static_cast<std::uint8_t>(bytes[0]) % 4], offset,
                          length, g_variant_new_string(text.c_str()), nullptr));
        field.change(body);
        g_variant_unref(body);
        return;
    }
    default: {
        GBytes* data = g_bytes_new(bytes.data(), bytes.size());
        GVariant* body = g_variant_ref_sink(
            g_variant_new_from_bytes(G_VARIANT_TYPE("(siiva{sv})"), data, FALSE));
        field.change(body);
        g_variant_unref(body);
        g_bytes_unref(data);
        return;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FieldText field;
    std::size_t at = 0;
    while (at + 3 <= size) {
        const std::uint8_t tag = data[at];
        const std::size_t length = data[at + 1] | static_cast<std::size_t>(data[at + 2]) << 8;
        at += 3;
        const std::size_t taken = std::min(length, size - at);
        apply(field, tag, {reinterpret_cast<const char*>(data + at), taken});
        at += taken;
        const std::string name = field.name();
        if (name.size() > FieldText::kMaxLength * 4 ||
            !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr) ||
            (!field.named() && field.known() && !name.empty())) {
            __builtin_trap();
        }
    }
    return 0;
}
