#pragma once

#include <string_view>

namespace vestrel {

// Walks a text for "^name^" markers, the one rule shared by filling error
// texts and by deriving the expected parameters of an error-text entry:
// - "^^" stands for one "^";
// - a name holding a blank is no marker, and its closing "^" may open the
//   next one;
// - a "^" without a partner ends the scan, the rest being plain text.
// The visitor gets plain(text), caret() and marker(name) calls in text order.
template <typename Visitor> void scanMarkers(std::u16string_view text, Visitor&& visitor) {
    std::size_t position = 0;
    for (;;) {
        const auto open = text.find(u'^', position);
        const auto close = open == text.npos ? text.npos : text.find(u'^', open + 1);
        if (close == text.npos) {
            visitor.plain(text.substr(position));
            return;
        }
        const auto name = text.substr(open + 1, close - open - 1);
        if (name.find(u' ') != name.npos) {
            visitor.plain(text.substr(position, open + 1 - position));
            position = open + 1;
            continue;
        }
        visitor.plain(text.substr(position, open - position));
        if (name.empty()) {
            visitor.caret();
        } else {
            visitor.marker(name);
        }
        position = close + 1;
    }
}

} // namespace vestrel
