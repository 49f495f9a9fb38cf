#pragma once

// The state of the client's embedded browser that a line change may wipe: cookies and the
// HTTP cache. Each call returns false when it could not do its work.

namespace voltari {

class BrowserState {
public:
    virtual ~BrowserState() = default;

    // Drops the session cookies and deletes the persistent cookie store, also for the pages
    // already open.
    virtual bool endSession() = 0;
    // Deletes every entry of the HTTP cache.
    virtual bool purgeCache() = 0;
};

} // namespace voltari
