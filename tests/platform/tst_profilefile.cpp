/*
 * Feeds ProfileFile configuration text in many shapes and checks which values come out, or which
 * error. values() hands decoded text straight to parse(), while the other tests put bytes on disk,
 * or in a pipe, and go through load(), which also checks the size and finds the encoding. A failed
 * load() must return false, explain itself in error() and leave no section behind. Lookups take a
 * section and a key without regard to case. The files live in a QTemporaryDir of the test's own,
 * which removes them when the test ends.
 */
#include "profilefile.h"
#include "textcodec.h"

#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#endif

namespace {

// True only if the file opened and took every byte. The QFile is closed on return, so the content
// is flushed before the caller loads it.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// Writes the byte order mark and then two bytes per QChar, independent of the byte order of the
// machine. For example '[' (0x5B) becomes 5B 00 in little-endian and 00 5B in big-endian. Callers
// that want no mark cut off the first two bytes.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

} // namespace

class TestProfileFile : public QObject
{
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void encodings_data();
    void encodings();
    void undecodable_data();
    void undecodable();
    void sizeLimit_data();
    void sizeLimit();
    void growingFileIsNotReadPastTheLimit();
    void manyKeys();
    void missingFile();
};

void TestProfileFile::values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // One text serves most rows, so its lines also act as distractions for each other: the
    // commented Password must not hide the real one, and the line without an equals sign must not
    // disturb its neighbours.
    const QString ini = QStringLiteral("; a comment\r\n"
                                       "[Quandor]\r\n"
                                       "Database=srv/3051:C:\\data\\ledger.fdb\r\n"
                                       "  Password = p,a\"s;s\\w=rd  \r\n"
                                       ";Password=commented\r\n"
                                       "User_Name=first\r\n"
                                       "user_name=second\r\n"
                                       "Empty=\r\n"
                                       "no equals sign\r\n"
                                       "[ other ]\n"
                                       "Key=other value\n"
                                       "[QUANDOR]\n"
                                       "Late=joins the first section\n");
    QTest::newRow("path with colon and backslashes") << ini << "Quandor"
                                                     << "Database"
                                                     << "srv/3051:C:\\data\\ledger.fdb";
    // Quotes, semicolons, backslashes and a second equals sign belong to the value. Only the first
    // equals sign splits the line, and only the outer blanks are removed.
    QTest::newRow("value raw but trimmed") << ini << "Quandor"
                                           << "Password"
                                           << "p,a\"s;s\\w=rd";
    QTest::newRow("section and key case") << ini << "qUaNdOr"
                                          << "PASSWORD"
                                          << "p,a\"s;s\\w=rd";
    QTest::newRow("first duplicate key wins") << ini << "Quandor"
                                              << "User_Name"
                                              << "first";
    // A key with nothing after the equals sign exists and yields an empty string, not the caller's
    // default.
    QTest::newRow("empty value") << ini << "Quandor"
                                 << "Empty"
                                 << "";
    QTest::newRow("section name trimmed, LF endings") << ini << "other"
                                                      << "key"
                                                      << "other value";
    // [QUANDOR] differs from [Quandor] only in case, so its keys are added to the earlier section,
    // although another section stands between the two.
    QTest::newRow("repeated section continues") << ini << "Quandor"
                                                << "Late"
                                                << "joins the first section";
    QTest::newRow("key of another section") << ini << "other"
                                            << "Database"
                                            << "<none>";
    QTest::newRow("missing section") << ini << "Nope"
                                     << "Database"
                                     << "<none>";
    // A key above the first section header is not credited to the section that follows.
    QTest::newRow("key before any section") << "Database=x\n[S]\n"
                                            << "S"
                                            << "Database"
                                            << "<none>";
}

void TestProfileFile::values()
{
    QFETCH(QString, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    ProfileFile file;
    file.parse(text);
    // The default is a text that no entry holds, so a missing key can be told from an empty value.
    QCOMPARE(file.value(section, key, QStringLiteral("<none>")), expected);
}

void TestProfileFile::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("[Quandor]\r\nDatabase=D:\\帳務\\總帳.fdb\r\n");
    QByteArray big5;
    QVERIFY(TextCodec::toBig5(text, &big5));
    // Makes sure that the Big5 and UTF-8 rows really hold different bytes; with plain ASCII text
    // they would be the same test.
    QVERIFY(big5 != text.toUtf8());
    QTest::newRow("Big5 (Windows ANSI code page)") << big5;
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("UTF-16 little-endian with BOM") << utf16(text, false);
    QTest::newRow("UTF-16 big-endian with BOM") << utf16(text, true);
    // The extra byte makes the length odd. Half a code unit at the end must not spoil the lines
    // before it.
    QTest::newRow("UTF-16 little-endian, a lone last byte") << utf16(text, false) + 'x';
    // trimmed() takes off the last CR LF, so the value has to end with the file.
    QTest::newRow("UTF-16 big-endian, no line end") << utf16(text.trimmed(), true);
    // One line in another encoding leaves the others as they are.
    QTest::newRow("UTF-8 with a Latin-1 comment line")
        << QByteArray("; caf\xE9 cr\xE8me \xE9\r\n") + text.toUtf8() + QByteArray("; na\xEFve\r\n");
    QByteArray big5Comment;
    QVERIFY(TextCodec::toBig5(QStringLiteral("; 總帳的連線\r\n"), &big5Comment));
    // The encoding is settled line by line: the first line is Big5, the rest UTF-8.
    QTest::newRow("UTF-8 with a Big5 comment line") << big5Comment + text.toUtf8();
    QByteArray big5Path;
    QVERIFY(TextCodec::toBig5(QStringLiteral("Database=D:\\帳務\\總帳.fdb\r\n"), &big5Path));
    // Here the value itself is the Big5 line, and the RoleName line after it is UTF-8. Both have
    // to come out right from one file.
    QTest::newRow("Big5 value among UTF-8 lines")
        << QByteArray("[Quandor]\r\n") + big5Path + QStringLiteral("RoleName=會計\r\n").toUtf8();
}

void TestProfileFile::encodings()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbxconnections.ini"));
    QVERIFY(writeBytes(path, bytes));
    ProfileFile file;
    // Loading succeeds even with the Latin-1 comments, where 0xE9 before a blank is neither UTF-8
    // nor a Big5 pair. Only lines that matter have to be decodable; undecodable() covers those.
    QVERIFY2(file.load(path), qPrintable(file.error()));
    QCOMPARE(file.value(QStringLiteral("quandor"), QStringLiteral("database")), QStringLiteral("D:\\帳務\\總帳.fdb"));
    // The one data row with a RoleName has two entries in the section, the others just Database. A
    // comment line mistaken for an entry would raise the count.
    QCOMPARE(file.section(QStringLiteral("Quandor")).size(), file.value("Quandor", "RoleName").isEmpty() ? 1 : 2);
    if (!file.value("Quandor", "RoleName").isEmpty())
        QCOMPARE(file.value("Quandor", "RoleName"), QStringLiteral("會計"));
}

void TestProfileFile::undecodable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QTest::newRow("neither UTF-8 nor Big5") << QByteArray("[Quandor]\r\nDatabase=x.fdb\r\nPassword=\xFF\xFF\r\n")
                                            << "line 3 cannot be decoded: it is not UTF-8 or Big5 text";
    // 0xB1 opens a two-byte Big5 character, but the line ends before the second byte.
    QTest::newRow("Big5 lead byte cut short")
        << QByteArray("[Quandor]\nDatabase=D:\\\xB1\n") << "line 2 cannot be decoded: it is not UTF-8 or Big5 text";
    // The length is given because the NUL at offset 24 would end the string for the one-argument
    // constructor.
    QTest::newRow("a NUL in a line") << QByteArray("[Quandor]\nDatabase=x.fdb\x00.old\n", 27)
                                     << "line 2 cannot be decoded: it is not UTF-8 or Big5 text";
    // The literal is split after the NUL because the D and a of "Database" are hex digits and
    // would be read as part of the escape. The length is 10 bytes for the first line, 1 for the
    // NUL and 15 for the rest, 26 in all.
    QTest::newRow("a line starting with a NUL") << QByteArray("[Quandor]\n\x00"
                                                              "Database=x.fdb\n",
                                                              26)
                                                << "line 2 cannot be decoded: it is not UTF-8 or Big5 text";
    // Without the mark the bytes are not taken for UTF-16, and the zero high byte of each ASCII
    // character then puts NULs into the very first line.
    QTest::newRow("UTF-16 without BOM") << utf16(QStringLiteral("[Quandor]\r\nDatabase=x.fdb\r\n"), false).mid(2)
                                        << "line 1 cannot be decoded: it is not UTF-8 or Big5 text";
    QTest::newRow("UTF-8 BOM, then a Big5 line")
        << QByteArray("\xEF\xBB\xBF[Quandor]\nDatabase=\xB1\xC2.fdb\n")
        << "line 2 cannot be decoded: it is not UTF-8 (as its byte order mark says) text";
    QByteArray loneSurrogate = utf16(QStringLiteral("[Quandor]\nDatabase=x.fdb\n"), false);
    loneSurrogate.insert(loneSurrogate.size() - 2, "\x00\xD8", 2);
    QTest::newRow("UTF-16, half a surrogate pair")
        << loneSurrogate
        << "line 2 cannot be decoded: it is not UTF-16 little-endian (as its byte order mark says) text";
}

void TestProfileFile::undecodable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbxconnections.ini"));
    QVERIFY(writeBytes(path, bytes));
    ProfileFile file;
    QVERIFY(!file.load(path));
    // Compares only the beginning, so the message may go on after this text.
    QVERIFY2(file.error().startsWith(message), qPrintable(file.error()));
    // Nothing of the file is taken, not even the lines before.
    QVERIFY(!file.hasSection(QStringLiteral("Quandor")));
}

void TestProfileFile::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    // The limit itself is still allowed; the refusal starts one byte above it.
    QTest::newRow("exactly the limit") << ProfileFile::MaxSize << true;
    QTest::newRow("one byte more") << ProfileFile::MaxSize + 1 << false;
    // Sparse: reading it would take 64 GiB of memory.
    QTest::newRow("64 GiB") << (qint64(64) << 30) << false;
}

void TestProfileFile::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbxconnections.ini"));
    // Comments, then the entry in the last bytes (NULs of a sparse file
    // before it would not be read anyway).
    const QByteArray entry = "\n[Quandor]\nDatabase=x.fdb\n";
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The filler is one long comment, a semicolon and many c's, ended by the newline that opens
    // the entry. The entry has 26 bytes, so at the limit the filler takes 1048576 - 26 = 1048550.
    if (size <= ProfileFile::MaxSize + 1) {
        QByteArray comments(int(size - entry.size()), 'c');
        comments[0] = ';';
        QVERIFY(out.write(comments + entry) == size);
    } else {
        // Sets the length without writing the content, then puts the entry into the last 26 bytes,
        // so the file reaches its full size with almost nothing written.
        QVERIFY2(out.resize(size - entry.size()), qPrintable(out.errorString()));
        QVERIFY(out.seek(size - entry.size()));
        QVERIFY(out.write(entry) == entry.size());
    }
    // Closing flushes the buffered bytes, so that the size check and load() see the whole file.
    out.close();
    QCOMPARE(QFileInfo(path).size(), size);

    ProfileFile file;
    QCOMPARE(file.load(path), read);
    if (read) {
        // The entry is the very end of the file, so finding it shows that the file was read to its
        // last byte.
        QCOMPARE(file.value(QStringLiteral("Quandor"), QStringLiteral("Database")), QStringLiteral("x.fdb"));
        return;
    }
    QCOMPARE(
        file.error(),
        QStringLiteral("the file is %1 bytes, more than the 1048576 bytes a configuration file may have.").arg(size));
    QVERIFY(!file.hasSection(QStringLiteral("Quandor")));
}

void TestProfileFile::growingFileIsNotReadPastTheLimit()
{
#ifdef Q_OS_UNIX
    // A pipe has no size to check first, like a file that grows while it
    // is read: the writer counts what the reader took before giving up.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("dbxconnections.ini")));
    QVERIFY(mkfifo(path.constData(), 0600) == 0);
    // Once the reader closes the pipe, a write would raise SIGPIPE and end the process. With the
    // signal ignored, write() returns -1 and the loop stops.
    std::signal(SIGPIPE, SIG_IGN);
    const qint64 offered = 64 * ProfileFile::MaxSize;
    qint64 written = 0;
    // The writer needs a thread of its own: opening a pipe for writing waits for a reader, and
    // load() below is that reader.
    std::thread writer([&] {
        const int fd = ::open(path.constData(), O_WRONLY);
        // Each chunk is 2 + 4094 + 1 = 4097 bytes, a complete comment line, so nothing but the
        // amount of data can be the reason for a refusal.
        const QByteArray chunk = "; " + QByteArray(4094, 'c') + '\n';
        while (fd >= 0 && written < offered) {
            const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
            if (n <= 0)
                break;
            written += n;
        }
        if (fd >= 0)
            ::close(fd);
    });
    ProfileFile file;
    const bool loaded = file.load(QFile::decodeName(path));
    // Joined before any check, because a failing QVERIFY returns from the function, and destroying
    // a thread that is still joinable ends the program. It also makes it sound to read written
    // here.
    writer.join();
    QVERIFY(!loaded);
    // With no size known beforehand, the message says "over" the limit where sizeLimit() expects
    // the exact number of bytes.
    QCOMPARE(
        file.error(),
        QStringLiteral("the file is over 1048576 bytes, more than the 1048576 bytes a configuration file may have."));
    // What the reader took, plus what the pipe held when it closed.
    QVERIFY2(written <= ProfileFile::MaxSize + 1 + 1024 * 1024, qPrintable(QString::number(written)));
#else
    QSKIP("named pipes are a Unix thing");
#endif
}

void TestProfileFile::manyKeys()
{
    // The most a file may hold, close to: 50,000 keys, each given twice in
    // different case (the first wins), in a section repeated at the end.
    QByteArray bytes = "[Quandor]\n";
    for (int i = 0; i < 50000; ++i)
        bytes += "k" + QByteArray::number(i) + "=1\n";
    bytes += "[Other]\nk1=other\n[QUANDOR]\n";
    for (int i = 0; i < 50000; ++i)
        bytes += "K" + QByteArray::number(i) + "=2\n";
    bytes += "Last=value\n";
    // Each pass of 50,000 lines takes 438,890 bytes, so the two passes and the 48 bytes of other
    // lines come to 877,828, below the limit of 1,048,576.
    QVERIFY(bytes.size() <= ProfileFile::MaxSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dbxconnections.ini"));
    QVERIFY(writeBytes(path, bytes));

    ProfileFile file;
    QVERIFY2(file.load(path), qPrintable(file.error()));
    const ProfileFile::Entries entries = file.section(QStringLiteral("quandor"));
    // The 50,000 keys of the first pass plus Last. The second pass adds nothing, since its keys
    // differ only in case.
    QCOMPARE(entries.size(), 50001);
    // Entries keep the order of the file and the spelling of the first occurrence: k0, not K0.
    QCOMPARE(entries.first(), qMakePair(QStringLiteral("k0"), QStringLiteral("1")));
    QCOMPARE(entries.last(), qMakePair(QStringLiteral("Last"), QStringLiteral("value")));
    QCOMPARE(file.value(QStringLiteral("Quandor"), QStringLiteral("K49999")), QStringLiteral("1"));
    // The same key name in another section keeps its own value.
    QCOMPARE(file.value(QStringLiteral("other"), QStringLiteral("K1")), QStringLiteral("other"));
}

void TestProfileFile::missingFile()
{
    // A file that cannot be opened is reported like one that cannot be decoded: false, a message
    // and no sections.
    ProfileFile file;
    QVERIFY(!file.load(QStringLiteral("/nonexistent/dbxconnections.ini")));
    QVERIFY(!file.error().isEmpty());
    QVERIFY(!file.hasSection(QStringLiteral("Quandor")));
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
