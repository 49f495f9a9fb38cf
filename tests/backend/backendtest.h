#pragma once

// Shared by the back end tests: the small test fixture, loaded for direct calls.

#include "backend/backend.h"
#include "backend/fixture.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace voltari::backend::test {

inline QString smallFixturePath()
{
    return QStringLiteral(VOLTARI_BACKEND_FIXTURES "/small.json");
}

inline QString demoFixturePath()
{
    return QStringLiteral(VOLTARI_DEMO_FIXTURE);
}

inline const QString kCheck = QStringLiteral("127.0.0.1:18000");
inline const QString kFallback = QStringLiteral("127.0.0.1:17000");

inline Fixture smallFixture()
{
    QString error;
    auto fixture = LoadFixture(smallFixturePath(), kCheck, kFallback, &error);
    EXPECT_TRUE(fixture.has_value()) << error.toStdString();
    return fixture.value_or(Fixture{});
}

} // namespace voltari::backend::test
