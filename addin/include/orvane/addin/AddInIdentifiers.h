#pragma once

#include <orvane/platform/com/Guid.h>
#include <string_view>

namespace orvane::addin {

namespace com = platform::com;

// The add-in's classes, interfaces and type library.
inline constexpr com::Guid kClsidConnect =
    com::Guid::parse("{0517EA6A-AF7A-4D5E-9B75-E65EE49A4D98}");
inline constexpr com::Guid kIidConnect = com::Guid::parse("{6C89006D-7A0C-45A3-AF7F-5FC79DCDDEB9}");
inline constexpr com::Guid kClsidMyInspector =
    com::Guid::parse("{85B8CDD5-A489-4B1A-91B0-57A287100368}");
inline constexpr com::Guid kIidMyInspector =
    com::Guid::parse("{78EAC1BA-DACD-455C-A19F-C905123DAFA3}");
inline constexpr com::Guid kClsidMyExplorer =
    com::Guid::parse("{3828447B-843A-4364-9603-4A468A7A2CBA}");
inline constexpr com::Guid kIidMyExplorer =
    com::Guid::parse("{2C1DD383-64EE-42A0-9CB0-9597515321A4}");
inline constexpr com::Guid kLibidAgent = com::Guid::parse("{A0F993EA-49B0-4FA6-A009-AB868D245A5A}");

inline constexpr std::u16string_view kConnectProgId = u"OrvaneOutlookAgent.Connect";
// Where the mail client finds the add-ins it loads, one key per ProgID.
inline constexpr std::u16string_view kMailClientAddInsKey =
    u"Software\\Microsoft\\Office\\Outlook\\Addins";

} // namespace orvane::addin
