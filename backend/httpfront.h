#pragma once

// One listening port of the back end: decodes requests, applies test faults, asks the
// Backend and encodes its replies in the reply code page.

#include "backend/backend.h"
#include "backend/faults.h"
#include "backend/form.h"
#include "backend/lineserver.h"

#include <httplib.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace voltari::backend {

class HttpFront {
public:
    // resetState reloads the fixture; it returns an error text, empty on success.
    HttpFront(Backend &backend, FaultTable &faults, LineServers &lines, PortRole role,
              std::function<QString()> resetState);

    httplib::Server &server() { return m_server; }

    static constexpr std::size_t kMaxPayload = 1024 * 1024;

private:
    using Answer = std::function<QString(const FormFields &, Variant)>;

    void installControl();
    void installLineControl();
    void installExchanges();
    void installPages();
    // A service page under /sysadmin/useradmin/, with or without its "_en"/"_tw" pages;
    // the request must carry every field (form body for POST, query for GET).
    void exchange(bool post, const std::string &page, bool variants, const QStringList &fields,
                  Answer answer);
    httplib::Server::HandlerResponse applyFault(const httplib::Request &req,
                                                httplib::Response &res);
    void spoilAnswer(const httplib::Request &req, httplib::Response &res);
    void log(const httplib::Request &req, const httplib::Response &res) const;

    Backend &m_backend;
    FaultTable &m_faults;
    LineServers &m_lines;
    PortRole m_role;
    std::function<QString()> m_resetState;
    httplib::Server m_server;
};

} // namespace voltari::backend
