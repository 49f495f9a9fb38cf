/*
 * Serves fixed HTML pages by request path. A table is built once, on first use, and maps each path
 * to a complete UTF-8 document. StaticPage looks a path up in it, and StaticPagePaths lists its
 * keys in the map's sorted order. Most pages go through article, which wraps a body in a styled
 * card, and then through document, which adds the shared head and stylesheet. The two banner pages
 * are complete documents with their own fixed styles. Titles and bodies are inserted exactly as
 * given, with no escaping.
 */
#include "backend/pages.h"

#include <map>

namespace voltari::backend {

namespace {

// Shared stylesheet inlined into every page built by document. The .page rule gives the centred
// white card that article and newsPage use.
const char *const kStyle = R"(<style>
body{margin:0;font-family:"Noto Sans CJK SC","Microsoft YaHei",Arial,sans-serif;color:#23303d;background:#f4f7fa}
.page{max-width:720px;margin:24px auto;padding:20px 28px;background:#fff;border-radius:8px;box-shadow:0 1px 4px rgba(0,0,0,.12)}
h1{font-size:22px;color:#0b5c8e;margin:0 0 4px}h2{font-size:16px;color:#0b5c8e;margin:20px 0 6px}
.en{color:#6b7a88;font-size:13px}a{color:#0b74b5;text-decoration:none}a:hover{text-decoration:underline}
ul{padding-left:20px}li{margin:6px 0}.date{color:#8a97a3;font-size:12px;margin-right:8px}
label{display:block;margin:10px 0 2px}input{width:240px;padding:4px}button{margin-top:14px;padding:6px 18px}
</style>)";

// Every page built here declares the same language and UTF-8 charset. The body must already be
// well-formed HTML, because it is concatenated verbatim.
std::string document(const std::string &title, const std::string &body)
{
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"UTF-8\">\n<title>" +
           title + "</title>\n" + kStyle + "\n</head>\n<body>\n" + body + "\n</body>\n</html>\n";
}

// Wraps the inner markup in the .page card before handing it to document.
std::string article(const std::string &title, const std::string &inner)
{
    return document(title, "<div class=\"page\">\n" + inner + "\n</div>");
}

// A complete document pinned to 352 by 80 pixels with overflow hidden. Shown in an area of that
// size, the banner fills it exactly with no scroll bars.
const char *const kTop = R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="UTF-8"><title>Voltari</title>
<style>
html,body{margin:0;width:352px;height:80px;overflow:hidden}
.banner{width:352px;height:80px;box-sizing:border-box;padding:14px 18px;
background:linear-gradient(120deg,#0b4f7c 0%,#1286c7 60%,#37b4e8 100%);color:#fff;
font-family:"Noto Sans CJK SC","Microsoft YaHei",Arial,sans-serif}
.name{font-size:22px;font-weight:bold;letter-spacing:2px}.tag{font-size:12px;opacity:.9;margin-top:6px}
</style></head>
<body><div class="banner"><div class="name">Voltari 网络加速器</div>
<div class="tag">稳定 · 快速 · 安全 &nbsp; Fast and steady</div></div></body></html>
)";

// Unlike kTop, this banner takes 100% of the height, with a 60px minimum. Its flex layout puts the
// name on the left and the note on the right, whatever the width.
const char *const kMainTop = R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="UTF-8"><title>Voltari</title>
<style>
html,body{margin:0;height:100%;overflow:hidden}
.banner{height:100%;min-height:60px;box-sizing:border-box;padding:10px 18px;display:flex;
align-items:center;justify-content:space-between;color:#fff;
background:linear-gradient(100deg,#0b4f7c,#1286c7);font-family:"Noto Sans CJK SC","Microsoft YaHei",Arial,sans-serif}
.name{font-size:20px;font-weight:bold}.note{font-size:12px;text-align:right;opacity:.92}
</style></head>
<body><div class="banner"><div class="name">Voltari 网络加速器</div>
<div class="note">新线路已上线，欢迎体验<br>New lines are online</div></div></body></html>
)";

std::string newsPage()
{
    // Calls document directly and writes its own .page div. The result has the same shape as an
    // article page.
    return document("新闻公告 News", R"(<div class="page">
<h1>新闻公告 <span class="en">News</span></h1>
<ul>
<li><span class="date">2024-05-20</span>华东电信新增 10 条线路 <span class="en">Ten new East China lines</span></li>
<li><span class="date">2024-05-02</span>客户端 2.5 版发布 <span class="en">Client 2.5 released</span></li>
<li><span class="date">2024-04-18</span>L2TP 线路维护通知 <span class="en">L2TP maintenance notice</span></li>
<li><span class="date">2024-04-01</span>充值卡优惠活动 <span class="en">Prepaid card offer</span></li>
</ul>
</div>)");
}

std::string accountIndex()
{
    // Each link here is a key of the table, so it resolves through StaticPage. The registration
    // link is the only way the index set reaches registrationPage.
    return article("帐户中心 Account", R"(<h1>帐户中心 <span class="en">Account centre</span></h1>
<ul>
<li><a href="/sysadmin/useradmin/user_self_new.php">注册帐户</a> <span class="en">Register</span></li>
<li><a href="/kvclient162/user.htm">帐户说明</a> <span class="en">About accounts</span></li>
<li><a href="/kvclient162/help.htm">使用帮助</a> <span class="en">Help</span></li>
</ul>
<p class="en">充值请使用客户端的“帐户充值”。 Top up with prepaid cards in the client.</p>)");
}

std::string registrationPage()
{
    // The input names are the parameter names the POST carries. The hidden User_True field is
    // submitted empty.
    return article("注册帐户 Register", R"(<h1>注册帐户 <span class="en">Register</span></h1>
<form method="post" action="/sysadmin/useradmin/user_self_new_saveqx25.php">
<label>用户名 <span class="en">User name</span></label><input name="UserID">
<label>密码 <span class="en">Password</span></label><input name="Upassword" type="password">
<label>确认密码 <span class="en">Confirm</span></label><input name="Upassword2" type="password">
<input name="User_True" type="hidden">
<label>电话 <span class="en">Phone</span></label><input name="User_Mobile">
<label>邮箱 <span class="en">E-Mail</span></label><input name="Email_Address">
<label>QQ/MSN</label><input name="User_QQ">
<label>地址 <span class="en">Address</span></label><input name="User_Address">
<div><button type="submit">注册 Submit</button></div>
</form>)");
}

// std::less<> makes the map's lookups transparent, so StaticPage can find a std::string_view key
// without building a std::string.
std::map<std::string, std::string, std::less<>> buildPages()
{
    std::map<std::string, std::string, std::less<>> pages;
    // Assigning the const char* copies the text into the map's std::string value.
    pages["/qxclient25/top.htm"] = kTop;
    pages["/qxclient25/maintop.htm"] = kMainTop;
    pages["/qxclient25/news.htm"] = newsPage();
    pages["/kvclient162/help.htm"] =
        article("使用帮助 Help", R"(<h1>使用帮助 <span class="en">Help</span></h1>
<h2>连接 <span class="en">Connecting</span></h2>
<p>选择地区和线路，点击“启动连接”。 <span class="en">Choose an area and a line, then press Connect.</span></p>
<h2>模式 <span class="en">Modes</span></h2>
<p>全局加速让所有流量经过线路。 <span class="en">Global mode sends all traffic through the line.</span></p>)");
    pages["/kvclient162/qa.htm"] =
        article("常见问题 FAQ", R"(<h1>常见问题 <span class="en">FAQ</span></h1>
<h2>无法连接怎么办？ <span class="en">The link does not come up</span></h2>
<p>请更换线路或改用 L2TP。 <span class="en">Try another line or switch to L2TP.</span></p>
<h2>提示帐户过期 <span class="en">Account expired</span></h2>
<p>请使用充值卡充值。 <span class="en">Top up with a prepaid card.</span></p>)");
    pages["/kvclient162/user.htm"] =
        article("帐户说明 Accounts", R"(<h1>帐户说明 <span class="en">About accounts</span></h1>
<p>每个帐户可同时在线的电脑数量有限。 <span class="en">Each account may be online on a limited number of computers at once.</span></p>)");
    pages["/kvclient162/gg.htm"] =
        article("公告 Notice", R"(<h1>公告 <span class="en">Notice</span></h1>
<p>服务运行正常。 <span class="en">All services are running normally.</span></p>)");
    // Lookup is exact, so "/sysadmin/useradmin" without the trailing slash does not match this
    // entry.
    pages["/sysadmin/useradmin/"] = accountIndex();
    pages["/sysadmin/useradmin/user_self_new.php"] = registrationPage();
    // The root index links to every page except itself and the registration form.
    pages["/"] =
        article("Voltari", R"(<h1>Voltari 参考后台 <span class="en">reference back end</span></h1>
<ul>
<li><a href="/qxclient25/top.htm">top.htm</a></li><li><a href="/qxclient25/maintop.htm">maintop.htm</a></li>
<li><a href="/qxclient25/news.htm">news.htm</a></li><li><a href="/kvclient162/help.htm">help.htm</a></li>
<li><a href="/kvclient162/qa.htm">qa.htm</a></li><li><a href="/kvclient162/user.htm">user.htm</a></li>
<li><a href="/kvclient162/gg.htm">gg.htm</a></li><li><a href="/sysadmin/useradmin/">/sysadmin/useradmin/</a></li>
</ul>)");
    return pages;
}

const std::map<std::string, std::string, std::less<>> &pages()
{
    // A function-local static is initialized once, safely even under concurrent first calls. After
    // that the map is only read.
    static const auto all = buildPages();
    return all;
}

} // namespace

std::optional<std::string> StaticPage(std::string_view path)
{
    // The comparison is exact and case-sensitive, with no normalisation of the path.
    const auto it = pages().find(path);
    if (it == pages().end())
        return std::nullopt;
    // Returns a copy of the page text on every call.
    return it->second;
}

const std::vector<std::string> &StaticPagePaths()
{
    // Built once from the map, so the paths follow std::string ordering. "/" comes first, then the
    // "/kvclient162/..." paths, then "/qxclient25/...", then "/sysadmin/...".
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> all;
        for (const auto &page : pages())
            all.push_back(page.first);
        return all;
    }();
    return paths;
}

} // namespace voltari::backend
