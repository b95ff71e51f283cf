#include "app/FileDownload.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>

namespace {

QString networkError(QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() >= 300)
        return QStringLiteral("服务器回答 %1 %2")
            .arg(status.toInt())
            .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    switch (reply.error()) {
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("连接中断：服务器在传完之前关闭了连接");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("服务器 %1 拒绝连接").arg(reply.url().authority());
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到服务器 %1").arg(reply.url().host());
    case QNetworkReply::TimeoutError:
        return QStringLiteral("连接服务器 %1 超时").arg(reply.url().authority());
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("与服务器 %1 的安全连接失败").arg(reply.url().host());
    default:
        return QStringLiteral("网络错误：%1").arg(reply.errorString());
    }
}

} // namespace

bool DownloadInto(const QUrl &url, QIODevice &sink, const DownloadOptions &options, QString *error, qint64 maxBytes)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return fail(QStringLiteral("下载地址无效：%1").arg(url.toString()));

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    reply->setParent(nullptr);
    std::unique_ptr<QNetworkReply> owner(reply);

    QEventLoop loop;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(options.stallTimeoutMs);
    qint64 received = 0;
    qint64 announced = -1;
    QString failure;
    auto stop = [&](const QString &reason) {
        if (failure.isEmpty())
            failure = reason;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        announced = length.isValid() ? length.toLongLong() : -1;
        if (maxBytes >= 0 && announced > maxBytes)
            stop(QStringLiteral("文件过大（%1 字节）").arg(announced));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        stall.start();
        const QByteArray chunk = reply->readAll();
        // The page of an error answer is no part of the file.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300)
            return;
        received += chunk.size();
        if (maxBytes >= 0 && received > maxBytes)
            return stop(QStringLiteral("文件过大（超过 %1 字节）").arg(maxBytes));
        if (sink.write(chunk) != chunk.size())
            return stop(QStringLiteral("写入失败：%1").arg(sink.errorString()));
        if (options.progress)
            options.progress(received, announced);
    });
    QObject::connect(&stall, &QTimer::timeout, &loop, [&] {
        stop(QStringLiteral("%1 秒没有收到数据，连接已放弃").arg(options.stallTimeoutMs / 1000.0));
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    stall.start();
    if (!reply->isFinished())
        loop.exec();

    if (!failure.isEmpty())
        return fail(failure);
    if (reply->error() != QNetworkReply::NoError)
        return fail(networkError(*reply));
    const QByteArray rest = reply->readAll();
    if (rest.size() > 0 && maxBytes >= 0 && received + rest.size() > maxBytes)
        return fail(QStringLiteral("文件过大（超过 %1 字节）").arg(maxBytes));
    received += rest.size();
    if (!rest.isEmpty() && sink.write(rest) != rest.size())
        return fail(QStringLiteral("写入失败：%1").arg(sink.errorString()));
    if (announced >= 0 && received < announced)
        return fail(QStringLiteral("文件不完整：收到 %1 字节，应为 %2 字节").arg(received).arg(announced));
    return true;
}

StagedDownload::StagedDownload() = default;
StagedDownload::~StagedDownload() = default;

bool StagedDownload::fetch(const QUrl &url, const QString &target, const DownloadOptions &options, QString *error)
{
    const QFileInfo info(target);
    // New folders are for the user alone, like the program folder itself.
    if (!MakePrivateFolder(info.absolutePath()) && !QFileInfo(info.absolutePath()).isDir()) {
        if (error)
            *error = QStringLiteral("不能创建文件夹 %1").arg(info.absolutePath());
        return false;
    }
    m_file = std::make_unique<QTemporaryFile>(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                              QStringLiteral(".XXXXXX.part"));
    if (!m_file->open()) {
        if (error)
            *error = QStringLiteral("不能写入 %1：%2").arg(info.absolutePath(), m_file->errorString());
        m_file.reset();
        return false;
    }
    if (!DownloadInto(url, *m_file, options, error) || !m_file->flush()) {
        m_file.reset();
        return false;
    }
    return true;
}

QString StagedDownload::stagedFile() const
{
    return m_file ? m_file->fileName() : QString();
}

bool StagedDownload::commit(const QString &destination, QFile::Permissions permissions, QString *error)
{
    if (!m_file)
        return false;
    m_file->close();
    // rename(2) replaces the destination in one step; QFile::rename would
    // first remove it, leaving a moment without the old file.
    if (!m_file->setPermissions(permissions) || std::rename(QFile::encodeName(m_file->fileName()).constData(),
                                                            QFile::encodeName(destination).constData()) != 0) {
        if (error)
            *error = QStringLiteral("不能替换 %1").arg(destination);
        m_file.reset();
        return false;
    }
    m_file->setAutoRemove(false);
    m_file.reset();
    return true;
}

QFile::Permissions PrivateDataFileMode()
{
    return QFile::ReadOwner | QFile::WriteOwner;
}

QFile::Permissions PrivateProgramMode()
{
    return PrivateDataFileMode() | QFile::ExeOwner;
}

bool DownloadFile(const QUrl &url, const QString &target, const DownloadOptions &options, QString *error)
{
    StagedDownload download;
    return download.fetch(url, target, options, error) && download.commit(target, PrivateDataFileMode(), error);
}
