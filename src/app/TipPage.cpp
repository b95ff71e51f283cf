#include "app/TipPage.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

QByteArray cleanCharset(QByteArray name)
{
    name = name.trimmed().toLower();
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
        name = name.mid(1, name.size() - 2).trimmed();
    return name;
}

QString decodeAs(const QByteArray &charset, const QByteArray &body)
{
    QByteArray name = charset;
    // Pages labelled GB2312 or GBK use GBK's characters freely.
    if (name == "gb2312" || name == "gbk" || name == "x-gbk" || name == "cp936" || name == "gb_2312-80")
        name = "GB18030";
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return QString::fromUtf8(body);
    return decoder.decode(body);
}

} // namespace

QByteArray CharsetOfContentType(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts.at(i).trimmed();
        const qsizetype equals = part.indexOf('=');
        if (equals > 0 && part.left(equals).trimmed().toLower() == "charset")
            return cleanCharset(part.mid(equals + 1));
    }
    return {};
}

QByteArray DeclaredCharset(const QByteArray &body)
{
    // <meta charset="gbk"> and <meta http-equiv="Content-Type" content="text/html; charset=gb2312">
    static const QRegularExpression meta(
        QStringLiteral("<meta\\b[^>]*?\\bcharset\\s*=\\s*[\"']?\\s*([A-Za-z0-9._:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = meta.match(QString::fromLatin1(body.left(1024)));
    return match.hasMatch() ? cleanCharset(match.captured(1).toLatin1()) : QByteArray();
}

QString DecodeTipPage(const QByteArray &body, const QByteArray &contentType)
{
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.mid(3));
    if (body.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE).decode(body.mid(2));
    if (body.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE).decode(body.mid(2));
    QByteArray charset = CharsetOfContentType(contentType);
    if (charset.isEmpty())
        charset = DeclaredCharset(body);
    return charset.isEmpty() ? QString::fromUtf8(body) : decodeAs(charset, body);
}
