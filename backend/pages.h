#pragma once

// The static web pages the client shows in its embedded browsers or opens in the
// user's browser: banners, news, help and the account pages.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voltari::backend {

// The UTF-8 HTML of the page at this path, or nothing when there is none.
std::optional<std::string> StaticPage(std::string_view path);

// Every path StaticPage answers, for routing.
const std::vector<std::string> &StaticPagePaths();

} // namespace voltari::backend
