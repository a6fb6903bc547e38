#include "orvane/app/DMUI_CErrorReporter.h"

#include "orvane/app/ErrorDialogText.h"
#include "orvane/app/ErrorDisplay.h"
#include "orvane/app/ErrorSink.h"

#include <cstdio>
#include <vestrel/BaseError.h>
#include <vestrel/TextEncoding.h>

namespace orvane::app {

DMUI_CErrorReporter::DMUI_CErrorReporter(ErrorDisplay& display)
    : display_(display), windowThread_(std::this_thread::get_id()) {}

DMUI_CErrorReporter::~DMUI_CErrorReporter() = default;

bool DMUI_CErrorReporter::report(vestrel::BaseError* error) {
    if (!error->isDisplayable() || error->getSeverity() == vestrel::kSeverityImplement) {
        error->setReported(true);
        return true;
    }
    bool unattended = false;
    {
        std::lock_guard guard(lock_);
        unattended = unattended_;
        if (deferDisplay_ || std::this_thread::get_id() != windowThread_) {
            // Left unreported, so the window thread's second report shows it.
            if (sink_ == nullptr) {
                waiting_.push_back(vestrel::Ref<vestrel::BaseError>::retain(error));
                return true;
            }
            sink_->queueError(error);
            sink_->postErrorQueued();
            return true;
        }
    }
    // The dialog's own event loop may drain the release pool that holds
    // the error's only reference.
    const auto kept = vestrel::Ref<vestrel::BaseError>::retain(error);
    if (unattended) {
        const ErrorDialogText text = errorDialogText(*error);
        std::u16string line = text.message;
        if (!text.details.empty()) {
            line += u" (" + text.details + u")";
        }
        std::fprintf(stderr, "orvane: %s\n",
                     vestrel::toNarrow(line, vestrel::kEncodingUtf8).c_str());
    } else {
        display_.showError(error);
    }
    error->setReported(true);
    return true;
}

void DMUI_CErrorReporter::setDeferDisplay(bool on, ErrorSink* sink) {
    if (DMUI_CErrorReporter* reporter = installed()) {
        reporter->setDeferDisplayHere(on, sink);
    }
}

void DMUI_CErrorReporter::setUnattended(bool on) {
    if (DMUI_CErrorReporter* reporter = installed()) {
        std::lock_guard guard(reporter->lock_);
        reporter->unattended_ = on;
    }
}

bool DMUI_CErrorReporter::isDeferDisplay() {
    DMUI_CErrorReporter* reporter = installed();
    if (reporter == nullptr) {
        return false;
    }
    std::lock_guard guard(reporter->lock_);
    return reporter->deferDisplay_;
}

void DMUI_CErrorReporter::setDeferDisplayHere(bool on, ErrorSink* sink) {
    std::lock_guard guard(lock_);
    deferDisplay_ = on;
    sink_ = sink;
    if (sink_ == nullptr) {
        return;
    }
    for (auto& error : waiting_) {
        sink_->queueError(error.get());
        sink_->postErrorQueued();
    }
    waiting_.clear();
}

DMUI_CErrorReporter* DMUI_CErrorReporter::installed() {
    return dynamic_cast<DMUI_CErrorReporter*>(vestrel::getErrorReporter());
}

} // namespace orvane::app
