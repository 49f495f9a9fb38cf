/*
 * Fills httplib responses with the bodies of the fault modes. AnswerBinary and AnswerOversize set
 * a complete body at once, while AnswerTrickle installs a chunked provider that httplib calls
 * again and again, writing one byte after each FaultTable::sleep until that sleep fails or the
 * sink stops accepting data. SpoilAnswer works on a response that a page has already filled: it
 * moves the body into a provider that sends only half of it and then returns false, which ends the
 * connection.
 */
#include "backend/hostile.h"

#include <memory>
#include <string>

namespace voltari::backend {

void AnswerBinary(httplib::Response &res)
{
    std::string body;
    // 16 rounds of 256 bytes make 4096 bytes; XOR with the round number reorders 0 to 255 within
    // each round, so every byte value, 0 included, appears 16 times.
    for (int round = 0; round < 16; ++round) {
        for (int byte = 0; byte < 256; ++byte)
            body.push_back(static_cast<char>(byte ^ round));
    }
    res.status = 200;
    res.set_content(body, "application/octet-stream");
}

void AnswerOversize(httplib::Response &res)
{
    res.status = 200;
    res.set_content(std::string(kOversizeBodyBytes, 'x'), "text/html; charset=GBK");
}

void AnswerTrickle(httplib::Response &res, FaultTable &faults, int delayMs)
{
    // A delay of zero or less falls back to 200 ms between bytes.
    const int delay = delayMs > 0 ? delayMs : 200;
    res.status = 200;
    // The provider holds faults by reference, so the FaultTable must outlive the streaming of this
    // response.
    res.set_chunked_content_provider(
        "text/html; charset=GBK", [&faults, delay](std::size_t, httplib::DataSink &sink) {
            if (!faults.sleep(delay) || !sink.is_writable())
                return false;
            return sink.write("x", 1);
        });
}

void SpoilAnswer(FaultMode mode, httplib::Response &res)
{
    // The server has already put the answer's own length and type among the headers.
    if (mode == FaultMode::WrongType) {
        // The old header is erased first so that only one Content-Type remains after set_header
        // adds the new one.
        res.headers.erase("Content-Type");
        res.set_header("Content-Type", "image/png");
        return;
    }
    if (mode != FaultMode::Truncated && mode != FaultMode::CloseMidBody)
        return;
    // The provider owns the answer; returning false closes the connection.
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    // The type is read before it is erased, because the provider setters below set Content-Type
    // again from it.
    const std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    // For example a 10-byte body gives half = 5, and a 1-byte body gives half = 0.
    const std::size_t half = body->size() / 2;
    if (mode == FaultMode::Truncated) {
        res.headers.erase("Content-Length");
        res.set_header("Transfer-Encoding", "chunked");
        res.set_chunked_content_provider(type, [body, half](std::size_t offset,
                                                            httplib::DataSink &sink) {
            // Only the first call writes; the next call returns false before the terminating
            // chunk. With half == 0 nothing is sent at all.
            if (offset > 0 || half == 0)
                return false;
            return sink.write(body->data(), half);
        });
        return;
    }
    res.headers.erase("Content-Length");
    // The full length is announced even though only half of the body follows.
    res.set_header("Content-Length", std::to_string(body->size()));
    res.set_content_provider(body->size(), type,
                             [body, half](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                 // With a 10-byte body the first call writes bytes 0 to 4; the
                                 // next call arrives with offset 5 >= 5 and returns false, closing
                                 // the connection.
                                 if (offset >= half)
                                     return false;
                                 return sink.write(body->data() + offset, half - offset);
                             });
}

} // namespace voltari::backend
