#pragma once

// The browser state of the embedded pages: the one profile all of them share (see
// BrowserView). Works on the live profile when pages have made one, else on its folder.

#include "platform/browserstate.h"

namespace voltari {

class ProfileBrowserState : public BrowserState {
public:
    bool endSession() override;
    bool purgeCache() override;
};

} // namespace voltari
