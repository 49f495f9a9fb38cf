/*
 * Keeps the single session record as a function-local static, created on first use. ResetSession
 * destroys it and rebuilds it in place, so references already taken from Session() stay valid.
 */
#include "shell/pas_comm.h"

#include <new>

namespace voltari {

namespace {
SessionState &storage()
{
    static SessionState state;
    return state;
}
} // namespace

SessionState &Session()
{
    return storage();
}

void ResetSession()
{
    SessionState &s = storage();
    s.~SessionState();
    new (&s) SessionState();
}

} // namespace voltari
