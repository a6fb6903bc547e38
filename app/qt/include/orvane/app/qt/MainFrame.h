#pragma once

#include <orvane/platform/winmsg/Types.h>

class QWidget;

namespace orvane::app {

namespace winmsg = platform::winmsg;

// What the application needs of its main frame.
class MainFrame {
public:
    virtual ~MainFrame() = default;
    virtual QWidget* window() = 0;
    // True while the frame stays hidden until the data server is ready.
    virtual bool hiddenUntilServerReady() const { return false; }
    // Messages to the frame's window of class "OrvaneOneAndOnly".
    virtual winmsg::LResult windowProc(const winmsg::Message&) { return 0; }
};

} // namespace orvane::app
