#include "profilefile.h"
#include "textcodec.h"

#include <QTemporaryDir>
#include <QtTest>

class TestProfileFile : public QObject
{
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void encodings_data();
    void encodings();
    void missingFile();
};

void TestProfileFile::values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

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
    QTest::newRow("value raw but trimmed") << ini << "Quandor"
                                           << "Password"
                                           << "p,a\"s;s\\w=rd";
    QTest::newRow("section and key case") << ini << "qUaNdOr"
                                          << "PASSWORD"
                                          << "p,a\"s;s\\w=rd";
    QTest::newRow("first duplicate key wins") << ini << "Quandor"
                                              << "User_Name"
                                              << "first";
    QTest::newRow("empty value") << ini << "Quandor"
                                 << "Empty"
                                 << "";
    QTest::newRow("section name trimmed, LF endings") << ini << "other"
                                                      << "key"
                                                      << "other value";
    QTest::newRow("repeated section continues") << ini << "Quandor"
                                                << "Late"
                                                << "joins the first section";
    QTest::newRow("key of another section") << ini << "other"
                                            << "Database"
                                            << "<none>";
    QTest::newRow("missing section") << ini << "Nope"
                                     << "Database"
                                     << "<none>";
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
    QCOMPARE(file.value(section, key, QStringLiteral("<none>")), expected);
}

void TestProfileFile::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("[Quandor]\r\nDatabase=D:\\帳務\\總帳.fdb\r\n");
    QByteArray big5;
    QVERIFY(TextCodec::toBig5(text, &big5));
    QVERIFY(big5 != text.toUtf8());
    QTest::newRow("Big5 (Windows ANSI code page)") << big5;
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16 with BOM") << utf16;
}

void TestProfileFile::encodings()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QFile out(dir.filePath(QStringLiteral("dbxconnections.ini")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    ProfileFile file;
    QVERIFY(file.load(out.fileName()));
    QCOMPARE(file.value(QStringLiteral("quandor"), QStringLiteral("database")), QStringLiteral("D:\\帳務\\總帳.fdb"));
}

void TestProfileFile::missingFile()
{
    ProfileFile file;
    QVERIFY(!file.load(QStringLiteral("/nonexistent/dbxconnections.ini")));
    QVERIFY(!file.error().isEmpty());
    QVERIFY(!file.hasSection(QStringLiteral("Quandor")));
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
