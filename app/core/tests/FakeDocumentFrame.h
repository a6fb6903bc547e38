#pragma once

#include "orvane/app/DocumentFrame.h"

#include <vector>
#include <vestrel/Ref.h>

namespace orvane::app::testing {

// A frame that records what the documents, the drag source and the drop
// target ask of it.
class FakeDocumentFrame : public DocumentFrame {
public:
    struct Activation {
        vestrel::Ref<BaseNoun> noun;
        bool showInCombo = false;
    };
    struct ComboNoun {
        vestrel::Ref<BaseNoun> noun;
        bool remember = false;
    };

    void activateNoun(BaseNoun& noun, bool showInCombo) override {
        activations.push_back({vestrel::Ref<BaseNoun>::retain(&noun), showInCombo});
        active = vestrel::Ref<BaseNoun>::retain(&noun);
    }
    BaseNoun* activeNoun() override { return active.get(); }
    void setComboNoun(BaseNoun& noun, bool remember) override {
        comboNouns.push_back({vestrel::Ref<BaseNoun>::retain(&noun), remember});
    }
    void selectedNouns(NounVector& nouns) override {
        for (const auto& noun : selection) {
            noun->addReference();
            nouns.push_back(noun.get());
        }
    }

    vestrel::Ref<BaseNoun> active;
    std::vector<vestrel::Ref<BaseNoun>> selection;
    std::vector<Activation> activations;
    std::vector<ComboNoun> comboNouns;
};

} // namespace orvane::app::testing
