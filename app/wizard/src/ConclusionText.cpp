#include "orvane/wizard/ConclusionText.h"

namespace orvane::wizard {

std::u16string conclusionText(bool autoHide) {
    if (autoHide) {
        return u"When you click Finish, the Orvane window opens at the right edge of the screen "
               u"and hides there, leaving its tab in view. Rest the pointer on the tab to bring "
               u"the window back: it lists the messages, files and people related to what you "
               u"are working on.";
    }
    return u"When you click Finish, the Orvane window opens, with its small status window "
           u"beside it. While you work, it lists the messages, files and people related to "
           u"what you are working on; the status window's buttons bring each list to the front.";
}

} // namespace orvane::wizard
