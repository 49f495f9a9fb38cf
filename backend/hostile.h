#pragma once

// The hostile answers of the fault modes: bodies a client must survive.

#include "backend/faults.h"

#include <httplib.h>

namespace voltari::backend {

// Over the client's 8 MiB reply cap.
inline constexpr std::size_t kOversizeBodyBytes = 9 * 1024 * 1024;

// 200 with every byte value, NUL included, as application/octet-stream.
void AnswerBinary(httplib::Response &res);
// 200 with a body of kOversizeBodyBytes, its length announced.
void AnswerOversize(httplib::Response &res);
// 200, chunked, one byte every delayMs for as long as the client reads and the back end runs.
void AnswerTrickle(httplib::Response &res, FaultTable &faults, int delayMs);

// The modes that spoil the page's own answer after it was made: WrongType gives it an image
// content type; Truncated sends its first half chunked and closes without the last chunk;
// CloseMidBody announces its length and closes after half of it. Other modes change nothing.
void SpoilAnswer(FaultMode mode, httplib::Response &res);

} // namespace voltari::backend
