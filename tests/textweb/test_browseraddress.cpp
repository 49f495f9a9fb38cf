// Which addresses may go to the user's browser.
#include "textweb/browseraddress.h"

#include <gtest/gtest.h>

namespace voltari {
namespace {

using namespace Qt::StringLiterals;

// Each address is checked twice, once as raw text and once after BrowserUrl turns it into a URL,
// so both forms must give the same verdict.
TEST(BrowserAddress, OnlyAbsoluteWebAddressesWithAHost)
{
    struct Case {
        QString address;
        bool accepted;
    };
    // Only http and https in any letter case, with a host, are accepted, after blanks around the
    // text are trimmed. Spaces or non-ASCII text in the path pass, but a space in the host does
    // not. Relative paths, bare host names, scheme-relative forms, "http:" without "//" and UNC
    // paths are refused.
    const Case cases[] = {
        {u"http://127.0.0.1:8000/kvclient162/help.htm"_s, true},
        {u"https://dl.example.invalid/voltari-2.6.exe"_s, true},
        {u"HTTP://DL.EXAMPLE.INVALID/V.EXE"_s, true},
        {u"HtTpS://dl.example.invalid/"_s, true},
        {u"  http://dl.example.invalid/a b.exe  "_s, true}, // blanks around, a blank inside
        {u"http://dl.example.invalid/下载/客户端.exe"_s, true},
        {u"file:///etc/passwd"_s, false},
        {u"FILE:///etc/passwd"_s, false},
        {u"javascript:alert(1)"_s, false},
        {u"JavaScript:alert(1)"_s, false},
        {u"data:text/html,<script>alert(1)</script>"_s, false},
        {u"ftp://dl.example.invalid/v.exe"_s, false},
        {u"mailto:help@example.invalid"_s, false},
        {u"smb://server/share/v.exe"_s, false},
        {u"vbscript:msgbox(1)"_s, false},
        {u""_s, false},
        {u"   "_s, false},
        {u"/sysadmin/voltari-2.6.exe"_s, false},
        {u"voltari-2.6.exe"_s, false},
        {u"dl.example.invalid/voltari-2.6.exe"_s, false},
        {u"//dl.example.invalid/voltari-2.6.exe"_s, false}, // no scheme of its own
        {u"http://"_s, false},
        {u"http:/voltari-2.6.exe"_s, false},
        {u"http:voltari-2.6.exe"_s, false},
        {u"https://exa mple.invalid/"_s, false},
        {u"\\\\server\\share\\v.exe"_s, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsBrowserAddress(c.address), c.accepted) << c.address.toStdString();
        EXPECT_EQ(IsBrowserAddress(BrowserUrl(c.address)), c.accepted) << c.address.toStdString();
    }
}

} // namespace
} // namespace voltari
