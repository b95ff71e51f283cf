#pragma once

#include <QByteArray>
#include <QString>

// The text of the service's tip page, decoded as a browser decodes it: a
// byte-order mark first, then the charset the HTTP answer names in its
// Content-Type, then the one the page declares in its first 1024 bytes
// (<meta charset="gbk">, or the Content-Type of <meta http-equiv>), else
// UTF-8. GB2312 and GBK pages (common among Chinese services) are read as
// GB18030, which holds both; a charset that is not known reads as UTF-8.
QString DecodeTipPage(const QByteArray &body, const QByteArray &contentType);

// The charset a Content-Type value names ("text/html; charset=GBK" gives
// "gbk"), lower-case; empty when it names none.
QByteArray CharsetOfContentType(const QByteArray &contentType);
// The charset the page's HTML declares in its first 1024 bytes; empty when none.
QByteArray DeclaredCharset(const QByteArray &body);
