#include "orvane/app/DMUI_CLegendListData.h"

namespace orvane::app {

void DMUI_CLegendListData::setNoun(BaseNoun* noun) {
    noun_ = vestrel::Ref<BaseNoun>::retain(noun);
}

} // namespace orvane::app
