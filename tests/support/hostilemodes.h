#pragma once

// The reference back end's hostile answers (backend/fixtures/README.md), and what each
// leaves of a reply once the client has read it. The end-to-end tests run every action
// through every mode.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace voltari::test {

enum class ReplyLeft {
    Nothing, // the exchange failed: the client treats it as a back end that was not reached
    Garbage, // a body of bytes that means nothing: the exchange's "anything else" case
    Intact,  // the page's own answer: the exchange goes on as usual
};

struct HostileMode {
    const char *name;
    ReplyLeft left;
};

inline constexpr HostileMode kHostileModes[] = {
    {"binary", ReplyLeft::Garbage},   {"oversize", ReplyLeft::Nothing},
    {"trickle", ReplyLeft::Nothing},  {"wrongtype", ReplyLeft::Intact},
    {"truncated", ReplyLeft::Nothing}, {"closemid", ReplyLeft::Nothing},
};

// A hang check, not a speed goal: the longest read time-out of an exchange (30 s for a
// GET) times the client's transfer rounds, twice (one retry on the other host), plus room
// for a loaded machine.
inline constexpr int kHangBoundMs = 2 * 3 * 30000 + 60000;

inline void PrintTo(const HostileMode &mode, std::ostream *out)
{
    *out << mode.name;
}

inline std::string HostileModeName(const ::testing::TestParamInfo<HostileMode> &info)
{
    return info.param.name;
}

} // namespace voltari::test
