#include "support/ScratchHome.h"

#include "TestConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ScratchHome::ScratchHome(bool withDatabase)
    : m_oldHome(qgetenv("MOYUN_HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME")),
      m_oldRuntime(qgetenv("XDG_RUNTIME_DIR"))
{
    qputenv("MOYUN_HOME", m_dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/.config")).toLocal8Bit());
    const QString runtime = file(QStringLiteral("run"));
    if (QDir().mkpath(runtime))
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    const QString shipped = BuiltProgram(QStringLiteral("MoYun.mdb"));
    if (withDatabase && QFileInfo::exists(shipped))
        QFile::copy(shipped, file(QStringLiteral("MoYun.mdb")));
}

ScratchHome::~ScratchHome()
{
    qputenv("MOYUN_HOME", m_oldHome);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    if (m_oldRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
}

QString ScratchHome::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString ScratchHome::file(const QString &name) const
{
    return path() + name;
}

QString BuiltProgram(const QString &name)
{
    return QStringLiteral(MOYUN_BIN_DIR "/") + name;
}

QString TestData(const QString &name)
{
    return QStringLiteral(MOYUN_TEST_DATA_DIR "/") + name;
}
