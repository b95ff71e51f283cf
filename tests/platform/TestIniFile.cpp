#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "support/ScratchHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class TestIniFile : public QObject
{
    Q_OBJECT

    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // What Notepad writes when told to save as "Unicode" (or big-endian Unicode).
    static QByteArray utf16(const QString &text, bool bigEndian)
    {
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (const QChar c : text) {
            const char high = char(c.unicode() >> 8);
            const char low = char(c.unicode() & 0xFF);
            bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
        }
        return bytes;
    }

private slots:
    void readsWhatWindowsWould_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        const QByteArray basic = "[SysOption]\r\nDefaultUserName=alice\r\n";
        QTest::newRow("exact") << basic << "SysOption"
                               << "DefaultUserName"
                               << "alice";
        QTest::newRow("section and key ignore case") << basic << "sysoption"
                                                     << "DEFAULTUSERNAME"
                                                     << "alice";
        QTest::newRow("missing key") << basic << "SysOption"
                                     << "Other"
                                     << "<default>";
        QTest::newRow("missing section") << basic << "NetSet"
                                         << "DefaultUserName"
                                         << "<default>";
        QTest::newRow("spaces around") << QByteArray("[ A ]\n  k  =  v v  \n") << "A"
                                       << "k"
                                       << "v v";
        QTest::newRow("quotes dropped") << QByteArray("[A]\nk=\"quoted\"\n") << "A"
                                        << "k"
                                        << "quoted";
        QTest::newRow("first duplicate wins") << QByteArray("[A]\nk=1\nk=2\n[a]\nk=3\n") << "A"
                                              << "k"
                                              << "1";
        QTest::newRow("key of later section not seen") << QByteArray("[A]\n[B]\nk=2\n") << "A"
                                                       << "k"
                                                       << "<default>";
        QTest::newRow("key before any section") << QByteArray("k=0\n[A]\nk=1\n") << "A"
                                                << "k"
                                                << "1";
        QTest::newRow("only before any section") << QByteArray("k=0\n[A]\n") << "A"
                                                 << "k"
                                                 << "<default>";
        QTest::newRow("comment is no key") << QByteArray("[A]\n;k=1\nk=2\n") << "A"
                                           << "k"
                                           << "2";
        QTest::newRow("line without equals") << QByteArray("[A]\nnonsense\nk=2\n") << "A"
                                             << "k"
                                             << "2";
        QTest::newRow("empty value") << QByteArray("[A]\nk=\n") << "A"
                                     << "k"
                                     << "";
        QTest::newRow("value with equals") << QByteArray("[A]\nk=a=b\n") << "A"
                                           << "k"
                                           << "a=b";
        QTest::newRow("CR line ends") << QByteArray("[A]\rk=cr\r") << "A"
                                      << "k"
                                      << "cr";
        QTest::newRow("NUL bytes") << QByteArray("[A]\nk=x\0y\n", 11) << "A"
                                   << "k"
                                   << "x y";
        QTest::newRow("GBK value") << (QByteArray("[A]\nk=") + TextCodec::toGbk(QStringLiteral("默认显示列表")) + "\n")
                                   << "A"
                                   << "k" << QStringLiteral("默认显示列表");
        // 伟 is CE B0 in GBK and 业 D2 B5: each pair is also a two-byte UTF-8 sequence.
        QTest::newRow("GBK value that is valid UTF-8")
            << (QByteArray("[A]\nk=") + TextCodec::toGbk(QStringLiteral("伟业")) + "\n") << "A"
            << "k" << QStringLiteral("伟业");
        QTest::newRow("UTF-8 value") << QByteArray("[A]\nk=\xe5\xa2\xa8\xe4\xba\x91\n") << "A"
                                     << "k" << QStringLiteral("墨云");
        QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF[A]\nk=bom\n") << "A"
                                   << "k"
                                   << "bom";
        QTest::newRow("UTF-16LE BOM") << utf16(QStringLiteral("[A]\r\nk=墨云\r\n"), false) << "A"
                                      << "k" << QStringLiteral("墨云");
        QTest::newRow("UTF-16BE BOM") << utf16(QStringLiteral("[A]\r\nk=墨云\r\n"), true) << "A"
                                      << "k" << QStringLiteral("墨云");
        QTest::newRow("empty file") << QByteArray() << "A"
                                    << "k"
                                    << "<default>";
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01[\x80\x81=\n\x00", 10) << "A"
                                << "k"
                                << "<default>";
        QTest::newRow("very long line") << (QByteArray("[A]\nk=") + QByteArray(1 << 20, 'x').append("\nz=1\n")) << "A"
                                        << "z"
                                        << "1";
    }

    void readsWhatWindowsWould()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("t.ini"));
        writeBytes(file, content);
        QCOMPARE(ReadIniString(file, section, key, QStringLiteral("<default>")), expected);
    }

    void missingFileGivesDefault()
    {
        QCOMPARE(ReadIniString(QStringLiteral("/nonexistent/x.ini"), QStringLiteral("A"), QStringLiteral("k"),
                               QStringLiteral("d")),
                 QStringLiteral("d"));
        QCOMPARE(ReadIniBool(QStringLiteral("/nonexistent/x.ini"), QStringLiteral("A"), QStringLiteral("k"), true),
                 true);
    }

    void booleans_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QByteArray("1") << false << true;
        QTest::newRow("0") << QByteArray("0") << true << false;
        QTest::newRow("other non-zero") << QByteArray("7") << false << true;
        QTest::newRow("negative") << QByteArray("-1") << false << true;
        QTest::newRow("not a number keeps default true") << QByteArray("yes") << true << true;
        QTest::newRow("not a number keeps default false") << QByteArray("yes") << false << false;
        QTest::newRow("empty keeps default") << QByteArray("") << true << true;
    }

    void booleans()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("t.ini"));
        writeBytes(file, "[A]\nk=" + stored + "\n");
        QCOMPARE(ReadIniBool(file, QStringLiteral("A"), QStringLiteral("k"), defaultValue), expected);
    }

    void writeCreatesFileAndSection()
    {
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("new.ini"));
        QVERIFY(WriteIniString(file, QStringLiteral("SysOption"), QStringLiteral("ViewName"),
                               QStringLiteral("默认显示列表")));
        QVERIFY(WriteIniBool(file, QStringLiteral("NetSet"), QStringLiteral("Flag"), true));
        QCOMPARE(readBytes(file), QByteArray("[SysOption]\r\nViewName=") +
                                      TextCodec::toGbk(QStringLiteral("默认显示列表")) + "\r\n[NetSet]\r\nFlag=1\r\n");
    }

    void gbkRoundTripIsByteExact()
    {
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("gbk.ini"));
        const QString section = QStringLiteral("联系人");
        const QString key = QStringLiteral("名称");
        const QString value = QStringLiteral("墨云短信·客户端");
        QVERIFY(WriteIniString(file, section, key, value));
        const QByteArray expected =
            "[" + TextCodec::toGbk(section) + "]\r\n" + TextCodec::toGbk(key) + "=" + TextCodec::toGbk(value) + "\r\n";
        QCOMPARE(readBytes(file), expected);
        QVERIFY(!TextCodec::isValidUtf8(expected)); // it really is GBK on disk
        QCOMPARE(ReadIniString(file, section, key, QString()), value);
    }

    // Written by the program, read back the same, also when the GBK bytes
    // happen to form valid UTF-8 (about one Chinese character in eleven does).
    void gbkThatLooksLikeUtf8RoundTrips_data()
    {
        QTest::addColumn<QString>("value");
        for (const QString &value : {QStringLiteral("知"), QStringLiteral("一"), QStringLiteral("专业"),
                                     QStringLiteral("伟"), QStringLiteral("C:/为什么/")})
            QTest::newRow(qPrintable(value)) << value;
    }

    void gbkThatLooksLikeUtf8RoundTrips()
    {
        QFETCH(QString, value);
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("Config.ini"));
        QVERIFY(WriteIniString(file, QStringLiteral("SysOption"), QStringLiteral("DefaultUserName"), value));
        QVERIFY(TextCodec::isValidUtf8(readBytes(file)));
        QCOMPARE(ReadIniString(file, QStringLiteral("SysOption"), QStringLiteral("DefaultUserName"), QString()), value);
    }

    void writeKeepsOtherLinesAndReplacesInPlace()
    {
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("keep.ini"));
        writeBytes(file, "; my settings\r\n[SysOption]\r\nAutoLogin=0\r\nOther=x\r\n\r\n[NetSet]\r\nNetType=0\r\n");
        QVERIFY(WriteIniString(file, QStringLiteral("sysoption"), QStringLiteral("autologin"), QStringLiteral("1")));
        QVERIFY(WriteIniString(file, QStringLiteral("SysOption"), QStringLiteral("New"), QStringLiteral("n")));
        QCOMPARE(readBytes(file), QByteArray("; my settings\r\n[SysOption]\r\nAutoLogin=1\r\nOther=x\r\nNew=n\r\n\r\n"
                                             "[NetSet]\r\nNetType=0\r\n"));
    }

    // A file saved as UTF-16 keeps its settings, also those GBK cannot hold,
    // when one key is written, and stays UTF-16 as on Windows.
    void writeIntoUtf16FileKeepsItsSettings_data()
    {
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("little-endian") << false;
        QTest::newRow("big-endian") << true;
    }

    void writeIntoUtf16FileKeepsItsSettings()
    {
        QFETCH(bool, bigEndian);
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("u16.ini"));
        writeBytes(file, utf16(QStringLiteral("; 설정\r\n[SysOption]\r\nDefaultUserName=张三\r\n"), bigEndian));
        QVERIFY(WriteIniString(file, QStringLiteral("SysOption"), QStringLiteral("AutoLogin"), QStringLiteral("1")));
        QCOMPARE(readBytes(file),
                 utf16(QStringLiteral("; 설정\r\n[SysOption]\r\nDefaultUserName=张三\r\nAutoLogin=1\r\n"), bigEndian));
    }

    // A file saved as UTF-8 by an editor keeps its encoding (and its BOM, or
    // none) when a key is written, also for characters GBK cannot hold; a
    // file of plain ASCII is the program's own kind and takes GBK.
    void writeIntoUtf8FileKeepsItUtf8_data()
    {
        QTest::addColumn<QByteArray>("bom");
        QTest::newRow("without BOM") << QByteArray();
        QTest::newRow("with BOM") << QByteArray("\xEF\xBB\xBF");
    }

    void writeIntoUtf8FileKeepsItUtf8()
    {
        QFETCH(QByteArray, bom);
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("Config.ini"));
        writeBytes(file, bom + QStringLiteral("; 설정 墨云\r\n[SysOption]\r\nDefaultUserName=张三\r\n").toUtf8());
        QVERIFY(
            WriteIniString(file, QStringLiteral("SysOption"), QStringLiteral("ViewName"), QStringLiteral("客户列表")));
        QVERIFY(WriteIniString(file, QStringLiteral("SysOption"), QStringLiteral("DefaultUserName"),
                               QStringLiteral("李四")));
        QCOMPARE(
            readBytes(file),
            bom +
                QStringLiteral("; 설정 墨云\r\n[SysOption]\r\nDefaultUserName=李四\r\nViewName=客户列表\r\n").toUtf8());
        QCOMPARE(ReadIniString(file, QStringLiteral("SysOption"), QStringLiteral("ViewName"), QString()),
                 QStringLiteral("客户列表"));
    }

    void writeIntoAsciiFileTakesGbk()
    {
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("Config.ini"));
        writeBytes(file, "[SysOption]\r\nAutoLogin=1\r\n");
        QVERIFY(WriteIniString(file, QStringLiteral("SysOption"), QStringLiteral("DefaultUserName"),
                               QStringLiteral("张三")));
        QCOMPARE(readBytes(file), QByteArray("[SysOption]\r\nAutoLogin=1\r\nDefaultUserName=") +
                                      TextCodec::toGbk(QStringLiteral("张三")) + QByteArray("\r\n"));
    }

    // As on Windows, the first of two equal sections takes the key, and the
    // next read sees it there.
    void writeIntoDuplicateSectionGoesToTheFirst()
    {
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("dup.ini"));
        writeBytes(file, "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nk=old\r\n");
        QVERIFY(WriteIniString(file, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("new")));
        QCOMPARE(readBytes(file), QByteArray("[A]\r\nx=1\r\nk=new\r\n[B]\r\ny=2\r\n[a]\r\nk=old\r\n"));
        QCOMPARE(ReadIniString(file, QStringLiteral("a"), QStringLiteral("K"), QString()), QStringLiteral("new"));
    }

    // GBK drops invisible characters (U+FEFF, U+200B) and cannot hold others:
    // a name is matched as the file will hold it once written, so rewriting the
    // file never turns a section of its own into a second one that hides the key.
    void namesMatchAsTheyAreWritten()
    {
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("names.ini"));
        writeBytes(file, "[SysOptio\xEF\xBB\xBFn]\r\nDefaultUserName=old\r\n[A\xE2\x80\x8B]\r\nk=1\r\n");
        QCOMPARE(ReadIniString(file, QStringLiteral("SysOption"), QStringLiteral("DefaultUserName"), QString()),
                 QStringLiteral("old"));
        QVERIFY(WriteIniString(file, QStringLiteral("SysOption"), QStringLiteral("DefaultUserName"),
                               QStringLiteral("new")));
        QCOMPARE(ReadIniString(file, QStringLiteral("SysOption"), QStringLiteral("DefaultUserName"), QString()),
                 QStringLiteral("new"));
        QCOMPARE(IniSections(file), (QStringList{QStringLiteral("SysOption"), QStringLiteral("A")}));
        QCOMPARE(ReadIniString(file, QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("1"));
    }

    // Whatever a file holds, writing one key leaves what another reads as it
    // was, also when the rewrite in GBK drops or replaces characters.
    void writeLeavesOtherKeysAsTheyRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("BOM before a second header")
            << QByteArray("\xEF\xBB\xBF[A]\r\nx=1\r\n\xEF\xBB\xBF[a]\r\nk=1\r\n");
        QTest::newRow("invisible character before a comment") << QByteArray("[A]\r\n\xE2\x80\x8B;k=1\r\n");
        QTest::newRow("no-break space after a key") << QByteArray("[A]\r\nk\xC2\xA0=1\r\n\xE5\xA2\xA8=2\r\n");
        QTest::newRow("BOM and broken UTF-8")
            << QByteArray("\xEF\xBB\xBF[A]\r\nDe\xF4\x00=1\r\n\xEF\xBB\xBF[A]\r\nk=1\r\n");
    }

    void writeLeavesOtherKeysAsTheyRead()
    {
        QFETCH(QByteArray, content);
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("other.ini"));
        writeBytes(file, content);
        const QString before =
            ReadIniString(file, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("<default>"));
        const QStringList keys = IniKeys(file, QStringLiteral("A"));
        QVERIFY(WriteIniString(file, QStringLiteral("B"), QStringLiteral("other"), QStringLiteral("v")));
        QCOMPARE(ReadIniString(file, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("<default>")), before);
        QCOMPARE(IniKeys(file, QStringLiteral("A")), keys);
    }

    void lineBreaksCannotInjectKeys()
    {
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("inject.ini"));
        QVERIFY(WriteIniString(file, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v\r\n[B]\r\nx=1")));
        QCOMPARE(IniSections(file), QStringList{QStringLiteral("A")});
        QCOMPARE(ReadIniString(file, QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("none")),
                 QStringLiteral("none"));
    }

    void sectionsAndDates()
    {
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("u.ini"));
        writeBytes(file, "[Main]\nDate=2010-04-01\n[Files]\n[main]\nLocal=01/04/2010\nBad=04/01/10\n");
        QCOMPARE(IniSections(file), (QStringList{QStringLiteral("Main"), QStringLiteral("Files")}));
        QCOMPARE(ReadIniDate(file, QStringLiteral("Main"), QStringLiteral("Date"), QDate()), QDate(2010, 4, 1));
        QVERIFY(WriteIniDate(file, QStringLiteral("Files"), QStringLiteral("When"), QDate(2026, 12, 31)));
        QCOMPARE(ReadIniString(file, QStringLiteral("Files"), QStringLiteral("When"), QString()),
                 QStringLiteral("2026-12-31"));
        QCOMPARE(ReadIniDate(file, QStringLiteral("Main"), QStringLiteral("Missing"), QDate(2000, 1, 1)),
                 QDate(2000, 1, 1));
    }

    void unwritableFolderReportsAndKeepsOldFile()
    {
        ScratchHome home(false);
        // A regular file where the folder should be: nobody, root included, can write below it.
        const QString blocker = home.file(QStringLiteral("blocker"));
        writeBytes(blocker, "not a folder");
        QString error;
        QVERIFY(!WriteIniString(blocker + QStringLiteral("/Config.ini"), QStringLiteral("A"), QStringLiteral("k"),
                                QStringLiteral("v"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readBytes(blocker), QByteArray("not a folder"));
    }

    // A program folder the user may not write: the write reports why, and the
    // settings already there stay as they were. As root, the attempt is made
    // by a child that has become nobody.
    void readOnlyFolderReportsAndKeepsOldFile()
    {
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("Config.ini"));
        QVERIFY(WriteIniString(file, QStringLiteral("SysOption"), QStringLiteral("DefaultUserName"),
                               QStringLiteral("old")));
        const QByteArray before = readBytes(file);
        const auto readable = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                              QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(home.path(), readable));
        const auto refused = [&] {
            QString error;
            const bool written = WriteIniString(file, QStringLiteral("SysOption"), QStringLiteral("DefaultUserName"),
                                                QStringLiteral("new"), &error);
            return !written && !error.isEmpty();
        };
        bool wasRefused = false;
        if (geteuid() == 0) {
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0)
                _exit(setgid(65534) == 0 && setuid(65534) == 0 && refused() ? 0 : 1);
            int status = 0;
            waitpid(child, &status, 0);
            wasRefused = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        } else {
            wasRefused = refused();
        }
        QFile::setPermissions(home.path(), readable | QFileDevice::WriteOwner);
        QVERIFY(wasRefused);
        QCOMPARE(readBytes(file), before);
    }

    // Only a regular file within the bound is read: a device never ends, a
    // FIFO waits for a writer, a huge file is no settings file. Each reads
    // as empty, says why, and is left as it is by a write.
    void onlyARegularFileWithinTheBoundIsRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a link to /dev/zero") << "zero"
                                             << "不是普通文件";
        QTest::newRow("a FIFO") << "fifo"
                                << "不是普通文件";
        QTest::newRow("a folder") << "folder"
                                  << "不是普通文件";
        QTest::newRow("one byte beyond 4 MB") << "large"
                                              << "超过 4 MB";
    }

    void onlyARegularFileWithinTheBoundIsRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("Config.ini"));
        const QByteArray path = QFile::encodeName(file);
        const QByteArray settings("[SysOption]\r\nDefaultUserName=kept\r\n");
        if (kind == QLatin1String("zero"))
            QVERIFY(::symlink("/dev/zero", path.constData()) == 0);
        else if (kind == QLatin1String("fifo"))
            QVERIFY(::mkfifo(path.constData(), 0600) == 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(file));
        else
            writeBytes(file, settings + QByteArray(int(kMaxIniFileBytes) + 1 - int(settings.size()), ';'));
        const QString problem = IniFileProblem(file);
        QVERIFY2(problem.contains(reason) && problem.contains(file), qPrintable(problem));
        QCOMPARE(ReadIniString(file, QStringLiteral("SysOption"), QStringLiteral("DefaultUserName"),
                               QStringLiteral("default")),
                 QStringLiteral("default"));
        QCOMPARE(IniSections(file), QStringList());
        QString error;
        QVERIFY(!WriteIniString(file, QStringLiteral("SysOption"), QStringLiteral("DefaultUserName"),
                                QStringLiteral("new"), &error));
        QCOMPARE(error, problem);
        struct stat info {};
        QVERIFY(::lstat(path.constData(), &info) == 0);
        if (kind == QLatin1String("zero"))
            QVERIFY(S_ISLNK(info.st_mode));
        else if (kind == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(info.st_mode));
        else if (kind == QLatin1String("large"))
            QCOMPARE(qint64(info.st_size), kMaxIniFileBytes + 1);
    }

    // Config.ini may hold sealed passwords: every write leaves it the
    // user's alone, also a file that was readable to all before.
    void writesLeaveTheFileTheUsersAlone()
    {
        const mode_t oldMask = ::umask(022);
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("Config.ini"));
        struct stat info {};
        QVERIFY(WriteIniString(file, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("new file")));
        QVERIFY(::stat(QFile::encodeName(file).constData(), &info) == 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        QVERIFY(WriteIniString(file, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("replaced")));
        QVERIFY(::stat(QFile::encodeName(file).constData(), &info) == 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
        ::umask(oldMask);
    }

    void fileAtTheBoundIsRead()
    {
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("Config.ini"));
        const QByteArray key("\r\n[SysOption]\r\nDefaultUserName=at the end\r\n");
        writeBytes(file, QByteArray(int(kMaxIniFileBytes - key.size()), ';') + key);
        QCOMPARE(IniFileProblem(file), QString());
        QCOMPARE(ReadIniString(file, QStringLiteral("SysOption"), QStringLiteral("DefaultUserName"), QString()),
                 QStringLiteral("at the end"));
    }

    // A writer killed at any moment leaves either the old file or a new one
    // whole, never a mix of both.
    void killedWriteLeavesOldFileWhole()
    {
        ScratchHome home(false);
        const QString file = home.file(QStringLiteral("Config.ini"));
        for (int round = 0; round < 6; ++round) {
            QVERIFY(WriteIniString(file, QStringLiteral("SysOption"), QStringLiteral("DefaultUserName"),
                                   QStringLiteral("old")));
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                for (int i = 0;; ++i)
                    WriteIniString(file, QStringLiteral("SysOption"), QStringLiteral("DefaultUserName"),
                                   QString(300000, QLatin1Char(char('a' + i % 26))));
            }
            QTest::qSleep(20 + round * 15);
            ::kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            QVERIFY(WIFSIGNALED(status));

            const QString value = ReadIniString(file, QStringLiteral("SysOption"), QStringLiteral("DefaultUserName"),
                                                QStringLiteral("<missing>"));
            if (value != QLatin1String("old")) {
                QCOMPARE(value.size(), 300000);
                QCOMPARE(value.count(value.front()), value.size());
            }
            QCOMPARE(IniSections(file), QStringList{QStringLiteral("SysOption")});
        }
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "TestIniFile.moc"
