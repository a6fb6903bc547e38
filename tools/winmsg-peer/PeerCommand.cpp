#include "PeerCommand.h"

#include "vestrel/HexDigits.h"

#include <charconv>
#include <orvane/platform/winmsg/RegisteredMessages.h>

namespace orvane::tools {

namespace {

using namespace platform::winmsg;

template <class T> std::optional<T> number(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<Uint> messageNumber(std::string_view text) {
    if (text.starts_with("reg:")) {
        const Uint number = registerWindowMessage(text.substr(4));
        return number == 0 ? std::nullopt : std::optional<Uint>(number);
    }
    return number<Uint>(text);
}

std::optional<std::vector<std::byte>> fromHex(std::string_view text) {
    if (text == "-") {
        return std::vector<std::byte>{};
    }
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::byte> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto byte = number<unsigned>("0x" + std::string(text.substr(i, 2)));
        if (!byte) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::byte>(*byte));
    }
    return bytes;
}

// How many positional arguments each verb takes after its options.
std::optional<std::size_t> positionalCount(const std::string& verb) {
    if (verb == "serve") {
        return 0;
    }
    if (verb == "post" || verb == "send" || verb == "broadcast") {
        return 3;
    }
    if (verb == "copydata") {
        return 2;
    }
    if (verb == "thread") {
        return 4;
    }
    return std::nullopt;
}

bool takeOption(PeerCommand& command, const std::string& name, const std::string& value) {
    if (name == "--class") {
        command.className = value;
        return true;
    }
    if (name == "--to") {
        command.to = number<Hwnd>(value);
        return command.to.has_value();
    }
    if (name == "--register") {
        command.registerNames.push_back(value);
        return true;
    }
    if (name == "--hang-on") {
        command.hangOn = messageNumber(value);
        return command.hangOn.has_value();
    }
    if (name == "--count") {
        const auto count = number<unsigned>(value);
        command.count = count.value_or(0);
        return count.has_value();
    }
    if (name == "--timeout") {
        const auto timeout = number<int>(value);
        command.timeoutMs = timeout.value_or(0);
        return timeout.has_value();
    }
    if (name == "--wparam") {
        const auto w = number<WParam>(value);
        command.wParam = w.value_or(0);
        return w.has_value();
    }
    return false;
}

bool takePositionals(PeerCommand& command, const std::vector<std::string>& p) {
    if (command.verb == "copydata") {
        const auto kind = number<std::uint32_t>(p[0]);
        auto bytes = fromHex(p[1]);
        command.kind = kind.value_or(0);
        command.bytes = bytes.value_or(std::vector<std::byte>{});
        return kind && bytes;
    }
    if (p.empty()) {
        return true;
    }
    const auto message = messageNumber(p[0]);
    const auto w = number<WParam>(p[1]);
    const auto l = number<LParam>(p[2]);
    command.message = message.value_or(0);
    command.wParam = w.value_or(0);
    command.lParam = l.value_or(0);
    if (!message || !w || !l) {
        return false;
    }
    if (command.verb == "thread") {
        auto bytes = fromHex(p[3]);
        command.bytes = bytes.value_or(std::vector<std::byte>{});
        return bytes.has_value();
    }
    return true;
}

} // namespace

std::optional<PeerCommand> PeerCommand::parse(const std::vector<std::string>& args,
                                              std::string& error) {
    PeerCommand command;
    if (args.empty()) {
        error = "missing verb";
        return std::nullopt;
    }
    command.verb = args[0];
    const auto wanted = positionalCount(command.verb);
    if (!wanted) {
        error = "unknown verb " + command.verb;
        return std::nullopt;
    }
    std::vector<std::string> positionals;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (!args[i].starts_with("--")) {
            positionals.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size() || !takeOption(command, args[i], args[i + 1])) {
            error = "bad option " + args[i];
            return std::nullopt;
        }
        ++i;
    }
    if (positionals.size() != *wanted || !takePositionals(command, positionals)) {
        error = "bad arguments for " + command.verb;
        return std::nullopt;
    }
    return command;
}

std::string toHex(std::span<const std::byte> bytes) {
    if (bytes.empty()) {
        return "-";
    }
    std::string text;
    vestrel::appendHex(text, bytes);
    return text;
}

} // namespace orvane::tools
