#include "LegendWindowRig.h"

#include "StandInProxyFixture.h"

#include <algorithm>
#include <cstring>
#include <orvane/app/LegendView.h>
#include <orvane/model/FileInstance.h>
#include <orvane/model/XmlRpcValue.h>
#include <poll.h>
#include <vestrel/testing/Eventually.h>

namespace orvane::app::testing {

namespace winmsg = platform::winmsg;

namespace {
standin::StandInOptions jniDelivery(const std::string& flarepostFolder) {
    standin::StandInOptions options;
    options.delivery = "jni";
    options.javaLibraryPath = flarepostFolder;
    return options;
}
} // namespace

LegendWindowRig::LegendWindowRig(const std::string& flarepostFolder, int legendPartSize,
                                 std::function<void()> seekerHold, LegendView* shownBy)
    : runtime_("/tmp"), runtimeVariable_("ORVANE_RUNTIME_DIR", runtime_.path().c_str()),
      server_(std::make_unique<standin::StandInServer>(jniDelivery(flarepostFolder))),
      control_(vestrel::Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy)) {
    // A reset forgets the catchers, so it comes before the connection.
    if (control_->attachToInterface(server_->url().c_str()) != nullptr || !reset(legendPartSize)) {
        failure_ = "no control connection";
        return;
    }
    auto loop = winmsg::MessageLoop::create();
    if (!loop) {
        failure_ = std::string("no message loop: ") + std::strerror(loop.error);
        return;
    }
    loop_ = std::move(loop.value);
    auto window = loop_->createWindow(
        "OrvaneOneAndOnly", [this](const winmsg::Message& message) { return handle(message); });
    if (!window) {
        failure_ = std::string("no window: ") + std::strerror(window.error);
        return;
    }
    window_ = std::move(window.value);
    host_.hwnd = window_.hwnd();
    MessageLegendFrameModel::Options options;
    options.serverUrl = server_->url();
    options.seekerHold = std::move(seekerHold);
    model_ = std::make_unique<MessageLegendFrameModel>(host_, shownBy != nullptr ? *shownBy : view,
                                                       frameView_, settings_, std::move(options));
    view.flow = &model_->flow();
    model_->start();
    if (model_->connection().connectToServer() != nullptr) {
        failure_ = "no connection";
    }
}

LegendWindowRig::~LegendWindowRig() {
    model_.reset();
}

bool LegendWindowRig::reset(int legendPartSize) {
    XmlRpcEnv env;
    XmlRpcValue params = XmlRpcValue::adopt(
        xmlrpc_build_value(env.get(), "({s:(),s:i})", "Agents", "LegendPartSize", legendPartSize));
    XmlRpcValue answer;
    return !env.faultOccurred() &&
           control_->callMethodArray("StandIn.reset", params.get(), answer) == nullptr;
}

vestrel::Ref<BaseNoun> LegendWindowRig::activate(const char16_t* url, const char16_t* name,
                                                 int messages, int files, int people) {
    auto noun = vestrel::Ref<BaseNoun>::adopt(new FileInstance);
    noun->setURL(url);
    noun->setName(name);
    BaseNoun* answer = nullptr;
    if (control_->setActiveNoun(noun.get(), answer) != nullptr ||
        orvane::testing::relateMany(*control_, noun.get(), "message", messages) != nullptr ||
        orvane::testing::relateMany(*control_, noun.get(), "file", files) != nullptr ||
        orvane::testing::relateMany(*control_, noun.get(), "person", people) != nullptr) {
        return {};
    }
    return noun;
}

bool LegendWindowRig::emitSignal(int kind) {
    XmlRpcEnv env;
    XmlRpcValue params = XmlRpcValue::adopt(xmlrpc_build_value(env.get(), "(i)", kind));
    XmlRpcValue answer;
    return !env.faultOccurred() &&
           control_->callMethodArray("StandIn.emitSignal", params.get(), answer) == nullptr;
}

bool LegendWindowRig::runUntil(const std::function<bool()>& done, std::chrono::milliseconds wait) {
    return vestrel::testing::eventually(done, wait, [&] {
        pollfd ready{loop_->fd(), POLLIN, 0};
        ::poll(&ready, 1, 100);
        loop_->processPending();
    });
}

std::int64_t LegendWindowRig::handle(const winmsg::Message& message) {
    if (!model_) {
        return 0;
    }
    const std::int64_t result = model_->windowProc(message);
    if (afterMessage) {
        afterMessage(message.message);
    }
    return result;
}

} // namespace orvane::app::testing
