#include "sending/BoxExport.h"

#include "platform/TextCodec.h"
#include "platform/db/Database.h"

#include <QSaveFile>

QString ExportFilter()
{
    return QStringLiteral("Excel文件|*.xls|文本文件|*.txt");
}

QString ExportFileName(const QString &chosen, int filterIndex)
{
    if (chosen.contains(QLatin1String(".xls")) || chosen.contains(QLatin1String(".txt")))
        return chosen;
    if (filterIndex == 1)
        return chosen + QStringLiteral(".xls");
    if (filterIndex == 2)
        return chosen + QStringLiteral(".txt");
    return chosen;
}

int ExportBox(Database &db, Box box, const QString &file, QString *error)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return -1;
    }
    int rows = 0;
    try {
        const QChar tab = QLatin1Char('\t');
        // The caption line ends in a carriage return of its own before the
        // line end, as files of earlier versions do.
        out.write(TextCodec::toGbk(QStringLiteral("条数\t手机\t姓名\t短信内容\t发送时间\r\r\n")));
        Statement query = db.prepare(ExportBoxSql(box));
        QByteArray chunk;
        while (query.step()) {
            QString line;
            for (int column = 0; column < 4; ++column)
                line += query.text(column) + tab;
            // Times in the form the boxes show them.
            line += BoxTimeText(query.text(4));
            line += QStringLiteral("\r\n");
            chunk += TextCodec::toGbk(line);
            ++rows;
            if (chunk.size() > (1 << 20)) {
                out.write(chunk);
                chunk.clear();
            }
        }
        out.write(chunk);
    } catch (const DbError &e) {
        out.cancelWriting();
        if (error)
            *error = e.message();
        return -1;
    }
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return -1;
    }
    return rows;
}
