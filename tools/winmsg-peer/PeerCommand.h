#pragma once

#include <optional>
#include <orvane/platform/winmsg/Types.h>
#include <string>
#include <vector>

namespace orvane::tools {

// The command line of winmsg_peer, a stand-in for another program in
// tests of the message layer:
//   serve --class NAME [--register NAME]... [--hang-on MSG]
//   post (--to HWND | --class NAME) MSG WPARAM LPARAM [--count N]
//   send (--to HWND | --class NAME) MSG WPARAM LPARAM [--timeout MS]
//   copydata (--to HWND | --class NAME) KIND HEXBYTES [--wparam W] [--timeout MS]
//   thread (--to HWND | --class NAME) MSG WPARAM LPARAM HEXBYTES
//   broadcast MSG WPARAM LPARAM
// MSG is a number (decimal or 0x hex) or reg:NAME for a registered message.
// With --hang-on, the window procedure stops at that message ("HANGING")
// until a line arrives on stdin (it serves on) or stdin closes (it ends).
// With --count, post sends N messages with wParam counting up from WPARAM.
struct PeerCommand {
    std::string verb;
    std::string className;
    std::optional<platform::winmsg::Hwnd> to;
    std::vector<std::string> registerNames;
    std::optional<platform::winmsg::Uint> hangOn;
    platform::winmsg::Uint message = 0;
    platform::winmsg::WParam wParam = 0;
    platform::winmsg::LParam lParam = 0;
    std::uint32_t kind = 0;
    std::vector<std::byte> bytes;
    unsigned count = 1;
    int timeoutMs = platform::winmsg::kDefaultSendTimeoutMs;

    // Empty, with `error` set, when the arguments do not parse.
    static std::optional<PeerCommand> parse(const std::vector<std::string>& args,
                                            std::string& error);
};

std::string toHex(std::span<const std::byte> bytes);

} // namespace orvane::tools
