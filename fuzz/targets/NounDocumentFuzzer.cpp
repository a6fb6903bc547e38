// Project and person documents and the program's drag format, as the
// program reads them: a project file's one noun, a person file's noun
// vector, and a drag's payload passing over and dropped on the combo.
#include "orvane/app/DMUI_COleDropTarget.h"
#include "orvane/app/DMUI_COvPersonDoc.h"
#include "orvane/app/DocumentFrame.h"
#include "orvane/app/NounText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vestrel/ReleasePool.h>

namespace {

class QuietFrame : public orvane::app::DocumentFrame {
public:
    void activateNoun(orvane::BaseNoun&, bool) override { ++activations; }
    orvane::BaseNoun* activeNoun() override { return nullptr; }
    void setComboNoun(orvane::BaseNoun&, bool) override {}
    void selectedNouns(orvane::NounVector&) override {}

    int activations = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vestrel::ReleasePool pool;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    orvane::BaseNoun* noun = nullptr;
    orvane::app::readNounText(bytes, noun);

    QuietFrame frame;
    orvane::app::DMUI_COvPersonDoc document(frame);
    if (document.loadNouns(bytes, false) == nullptr) {
        // What was read must be written and read again to as many nouns.
        const std::size_t count = document.nouns().size();
        std::string text;
        if (document.storeNouns(text) != nullptr || document.loadNouns(text, false) != nullptr ||
            document.nouns().size() != count) {
            __builtin_trap();
        }
    }

    orvane::app::DMUI_COleDropTarget target(document, [] {});
    target.dragEnter(true, false);
    const auto effect = target.dragOver(true, bytes);
    const bool dropped = target.drop(true, bytes);
    // A drop that may be made makes its one noun active.
    if (effect == orvane::app::DropEffect::move && (!dropped || frame.activations != 1)) {
        __builtin_trap();
    }
    return 0;
}
