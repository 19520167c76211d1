/*
 * Checks that VisibleText::fromUtf8() keeps valid printable UTF-8 readable and writes other bytes
 * as \x and two hex digits, so that differing bytes can be told apart on screen.
 */
#include "visibletext.h"

#include <QtTest>

class TestVisibleText : public QObject
{
    Q_OBJECT
private slots:
    void tellsBytesApart_data();
    void tellsBytesApart();
};

void TestVisibleText::tellsBytesApart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QByteArray("4101") << "4101";
    QTest::newRow("Chinese") << QByteArray("4\xe7\x87\x9f") << QString::fromUtf8("4營");
    QTest::newRow("byte of no character") << QByteArray("4\xff") << "4\\xFF";
    QTest::newRow("another such byte") << QByteArray("4\xfe") << "4\\xFE";
    QTest::newRow("Big5 bytes") << QByteArray("4\xa4\xa4") << "4\\xA4\\xA4";
    // The first two of three bytes: each is escaped on its own.
    QTest::newRow("cut UTF-8 character") << QByteArray("4\xe7\x87") << "4\\xE7\\x87";
    // Decoded loosely, C0 B4 would give 0x34, the digit 4, and look like a plain "4".
    QTest::newRow("overlong form") << QByteArray("\xc0\xb4") << "\\xC0\\xB4";
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << "\\xED\\xA0\\x80";
    QTest::newRow("control characters") << QByteArray("4\t1\x7f", 4) << "4\\x091\\x7F";
    // The length is needed, since QByteArray otherwise stops at the NUL.
    QTest::newRow("NUL") << QByteArray("4\0", 2) << "4\\x00";
    // Else "4\xFF" typed would read as the byte.
    QTest::newRow("backslash") << QByteArray("4\\xFF") << "4\\\\xFF";
}

void TestVisibleText::tellsBytesApart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(VisibleText::fromUtf8(bytes), shown);
}

QTEST_APPLESS_MAIN(TestVisibleText)
#include "tst_visibletext.moc"
