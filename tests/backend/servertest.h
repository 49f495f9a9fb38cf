#pragma once

// Fixture of the tests that run the real back end process and talk HTTP to it.

#include "backendtest.h"
#include "support/backendprocess.h"

#include <httplib.h>

#include <QUrl>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace voltari::backend::test {

using Field = std::pair<const char *, QString>;

// name=value pairs, values percent-encoded from UTF-8 as a browser would send them.
inline std::string formBody(std::initializer_list<Field> fields)
{
    std::string body;
    for (const Field &field : fields) {
        if (!body.empty())
            body += '&';
        body += field.first;
        body += '=';
        body += QUrl::toPercentEncoding(field.second).toStdString();
    }
    return body;
}

inline const std::string kService = "/sysadmin/useradmin/";

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(smallFixturePath(), &error)) << error.toStdString();
    }

    httplib::Client client(int port = 0) const
    {
        httplib::Client c("127.0.0.1", port ? port : server.checkPort());
        c.set_read_timeout(5, 0);
        c.set_connection_timeout(5, 0);
        return c;
    }

    httplib::Result post(const std::string &page, const std::string &body, int port = 0) const
    {
        return client(port).Post(kService + page, body, "application/x-www-form-urlencoded");
    }

    httplib::Result get(const std::string &path, int port = 0) const
    {
        return client(port).Get(path);
    }

    voltari::test::BackendProcess server;
};

} // namespace voltari::backend::test
