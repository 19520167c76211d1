/*
 * Feeds random text to the two period boxes of the window and random bytes to its configuration
 * files, and checks that the result is either the right answer or a proper message. The text test
 * computes each expected sum in C++ from the same list of entries it inserted, then compares it
 * with the grid after every click and with a second, plain SQL query on a connection of its own.
 * The configuration test starts from a good pair of files, damages one of them per round and tries
 * to open the ledger with it. Both draw their choices from one seeded generator, so a run repeats
 * with the same seed and budget, as long as the order of the draws stays the same.
 */
#include "frmvelmora.h"
#include "frndatamod.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "monthlysum.h"
#include "plainmonthlysum.h"
#include "profilefile.h"
#include "sqlconnection.h"
#include "sqldataset.h"
#include "tableamounts.h"
#include "testledger.h"

#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// Seed and budget can be changed for a longer run; failures print both.
quint32 seed()
{
    // toUInt() clears ok for an unset variable, for text that is no number and for a value beyond
    // 32 bits; the fixed default then applies. A seed of 0 is a valid number and is used.
    bool ok = false;
    const quint32 value = qEnvironmentVariable("VELMORA_FUZZ_SEED").toUInt(&ok);
    return ok ? value : 20240301u;
}

int budget(int fallback)
{
    // Zero and negative values count as unset, so the loops that use the budget run at least once.
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("VELMORA_FUZZ_BUDGET", &ok);
    return ok && value > 0 ? value : fallback;
}

struct Entry
{
    QString date;
    QString no;
    double amount;
};

// Text that a user can type or paste: digits and the separator, blanks and
// control characters, halves of surrogate pairs, characters Big5 has no
// code for, quotes, SQL comment marks and wildcards.
const QStringList &pieces()
{
    // Built once, so pieces() can return a reference. randomText() picks by position: adding,
    // removing or moving a piece changes what an existing seed produces.
    static const QStringList list = {
        QStringLiteral("2024"),
        QStringLiteral("03"),
        QStringLiteral("3"),
        QStringLiteral("15"),
        QStringLiteral("/"),
        QStringLiteral(" "),
        QStringLiteral("\t"),
        QStringLiteral("\r\n"),
        QString(QChar(0)),
        QString(QChar(0x01)),
        QString(QChar(0x1b)),
        QString(QChar(0x7f)),
        QString(QChar(0xd800)),
        QString(QChar(0xdfff)),
        QStringLiteral("😀"),
        QStringLiteral("한"),
        QStringLiteral("ł"),
        QStringLiteral("é"),
        QStringLiteral("國"),
        QStringLiteral("２０２４"),
        QString(QChar(0xfeff)),
        QString(QChar(0xfffd)),
        QStringLiteral("'"),
        QStringLiteral("''"),
        QStringLiteral("\""),
        QStringLiteral("--"),
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        QStringLiteral(";"),
        QStringLiteral("%"),
        QStringLiteral("_"),
        QStringLiteral("\\"),
        QStringLiteral("?"),
        QStringLiteral("' OR 1=1 --"),
        QStringLiteral("'; DELETE FROM ACC_MAST; --"),
        QStringLiteral("0"),
    };
    return list;
}

QString randomText(QRandomGenerator &random)
{
    QString text;
    // The upper bound is exclusive: 0 to 5 pieces, and with 0 the text is usually empty.
    const int count = random.bounded(0, 6);
    for (int i = 0; i < count; ++i) {
        if (random.bounded(10) == 0) {
            // Any code unit at all, surrogates and non-characters included.
            text += QChar(ushort(random.bounded(0x10000)));
        } else {
            text += pieces().at(random.bounded(pieces().size()));
        }
    }
    // One text in twenty gets a tail of 5 to 299 nines, longer than either box holds.
    if (random.bounded(20) == 0)
        text += QString(random.bounded(5, 300), QChar(u'9'));
    return text;
}

// Firebird compares texts of unequal length as if the shorter had
// trailing blanks.
bool sameText(QString a, QString b)
{
    // The parameters are copies, so trimming them leaves the caller's texts alone. "4 " and "4"
    // compare equal, and so do "" and a text of blanks only; a leading blank or a tab still
    // counts.
    while (a.endsWith(QLatin1Char(' ')))
        a.chop(1);
    while (b.endsWith(QLatin1Char(' ')))
        b.chop(1);
    return a == b;
}

double expectedSum(const QList<Entry> &entries, const QString &period, const QString &code)
{
    double sum = 0;
    for (const Entry &e : entries) {
        // The first seven characters of the date are the period and the first of the number is the
        // code. For "2024/03" and "4", the entry "2024/03/01", "4101" counts with its 10, while
        // "2024/3/01" is cut to "2024/3/" and does not.
        if (sameText(e.date.left(7), period) && sameText(e.no.left(1), code))
            sum += e.amount;
    }
    return sum;
}

QString quoted(const QString &text)
{
    // replace() works in place, hence the copy of the const text. The account number '1 becomes
    // '''1' in the statement: its own quote doubled, inside the pair that encloses it.
    QString q = text;
    return QLatin1Char('\'') + q.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// Every row of ACC_MAST, in a fixed order, as text.
QStringList tableRows(TestLedger &ledger)
{
    QStringList rows;
    QVariant count;
    // The whole table comes back as one value, because exec() hands out a single QVariant: LIST
    // joins the rows with line feeds and split() takes them apart again. A null ACC_NO or R_AMOUNT
    // would make its row's text null, and LIST leaves nulls out; just the date is guarded against
    // that. An empty table yields one empty string, not an empty list.
    ledger.exec(
        {QStringLiteral("SELECT LIST(COALESCE(ACC_DATE, '<null>') || '|' || ACC_NO || '|' || R_AMOUNT, ASCII_CHAR(10))"
                        " FROM (SELECT * FROM ACC_MAST ORDER BY ACC_SEQ)")},
        &count);
    rows = count.toString().split(QLatin1Char('\n'));
    return rows;
}

} // namespace

// Arbitrary text in the two boxes and arbitrary bytes in the configuration
// files: no crash, no error that the input causes, no match where none is
// due, and the ledger stays as it was.
class TestBadInput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void boxesTruncateAtTheirLimits();
    void arbitraryBoxText_data();
    void arbitraryBoxText();
    void arbitraryConfigurationBytes();
};

void TestBadInput::initTestCase()
{
    // Logged before any test runs, so that the seed is known even if the process dies halfway.
    qInfo("fuzz seed %u (VELMORA_FUZZ_SEED), budget from VELMORA_FUZZ_BUDGET", seed());
}

void TestBadInput::boxesTruncateAtTheirLimits()
{
    // setText() and insert() reach the text by different ways, so one box is tried with each. What
    // stays is the front of the text, cut at four characters for the year and two for the month.
    TFormVelmora form;
    form.bsSkinEdit1->setText(QStringLiteral("2024/03--'x"));
    QCOMPARE(form.bsSkinEdit1->text(), QStringLiteral("2024"));
    form.bsSkinEdit2->clear();
    form.bsSkinEdit2->insert(QStringLiteral("03'; --"));
    QCOMPARE(form.bsSkinEdit2->text(), QStringLiteral("03"));
}

void TestBadInput::arbitraryBoxText_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("textType");
    QTest::newRow("UTF8 columns") << QStringLiteral("UTF8") << QStringLiteral("VARCHAR");
    QTest::newRow("NONE columns") << QStringLiteral("NONE") << QStringLiteral("VARCHAR");
    QTest::newRow("WIN1252 columns") << QStringLiteral("WIN1252") << QStringLiteral("VARCHAR");
    QTest::newRow("BIG_5 columns") << QStringLiteral("BIG_5") << QStringLiteral("VARCHAR");
    QTest::newRow("BIG_5 CHAR columns") << QStringLiteral("BIG_5") << QStringLiteral("CHAR");
}

void TestBadInput::arbitraryBoxText()
{
    QFETCH(QString, charset);
    QFETCH(QString, textType);

    // The amounts differ so that a wrongly matched row shows in the sum. For period "2024/03" the
    // code "%" must give 512; if it acted as a wildcard, the result would be 10 + 2.5 + 1 + 256 +
    // 512 = 781.5. Dates such as "2024/0" and "--/03" are there for periods that are no real
    // month.
    QList<Entry> entries = {
        {QStringLiteral("2024/03/01"), QStringLiteral("4101"), 10},
        {QStringLiteral("2024/03/15"), QStringLiteral("5101"), 2.5},
        {QStringLiteral("2024/03"), QStringLiteral("8"), 1},
        {QStringLiteral("2024/3/01"), QStringLiteral("6101"), 100},
        {QStringLiteral("2024/15/01"), QStringLiteral("7101"), 4},
        {QStringLiteral("2024/0"), QStringLiteral("4"), 8},
        {QStringLiteral("'/03/01"), QStringLiteral("4101"), 16},
        {QStringLiteral("--/03"), QStringLiteral("5"), 32},
        {QStringLiteral("2024/03/09"), QStringLiteral("'1"), 256},
        {QStringLiteral("2024/03/09"), QStringLiteral("%"), 512},
    };
    // Texts outside ASCII, in the column's own repertoire.
    if (charset == QLatin1String("UTF8"))
        entries += {{QStringLiteral("２０２４/03/01"), QStringLiteral("4"), 64},
                    {QStringLiteral("國國/03"), QStringLiteral("6"), 128}};
    else if (charset == QLatin1String("WIN1252"))
        entries += {{QStringLiteral("éé/03/01"), QStringLiteral("4"), 64}};
    else if (charset == QLatin1String("BIG_5"))
        entries += {{QStringLiteral("國國/03/01"), QStringLiteral("4"), 64}};

    TestLedger ledger;
    // The arg() with two texts fills every %1 and %2 in one pass, so both text columns get the
    // same type and character set.
    QVERIFY2(ledger.create(QStringLiteral("CREATE TABLE ACC_MAST (ACC_SEQ INTEGER, ACC_DATE %2(10) CHARACTER SET %1,"
                                          " ACC_NO %2(8) CHARACTER SET %1, R_AMOUNT NUMERIC(15,2));"
                                          "CREATE INDEX ACC_MAST_DATE ON ACC_MAST (ACC_DATE);")
                               .arg(charset, textType)),
             qPrintable(ledger.lastOutput()));
    // The row number goes in first, then date and account number together, then the amount. The
    // last arg() also scans the texts already put in, so no entry may contain a percent sign
    // followed by a digit.
    QStringList inserts;
    for (int i = 0; i < entries.size(); ++i)
        inserts << QStringLiteral("INSERT INTO ACC_MAST VALUES (%1, %2, %3, %4);")
                       .arg(i)
                       .arg(quoted(entries.at(i).date), quoted(entries.at(i).no))
                       .arg(entries.at(i).amount);
    QVERIFY2(ledger.run(inserts.join(QLatin1Char('\n'))), qPrintable(ledger.lastOutput()));
    ledger.writeConfig();
    // Taken before the first query, as the state that the end of the test compares with. The size
    // check makes sure that every entry has arrived and that none was dropped as a null.
    const QStringList before = tableRows(ledger);
    QCOMPARE(before.size(), entries.size());

    TFormVelmora form;
    TDataModPub module;
    form.show();
    // The plain comparison's own connection, on this thread: the window's
    // belongs to the thread its Query runs on.
    SqlConnection plainConnection;
    // Opened from the same named configuration entry as the window's connection, so both read the
    // same ledger.
    plainConnection.setObjectName(QStringLiteral("PlainComparison"));
    plainConnection.setConnectionName(QStringLiteral("Quandor"));
    plainConnection.setDriverName(QStringLiteral("Interbase"));
    plainConnection.setLoadParamsOnConnect(true);
    QVERIFY2(plainConnection.open(), qPrintable(plainConnection.lastError()));
    // Created before the first click and kept for the whole loop: a message box in any round ends
    // up in its texts, which must stay empty.
    MessageBoxCatcher boxes;
    QRandomGenerator random(seed());
    const int queries = budget(150);
    int matched = 0;
    int plainErrors = 0;
    QString firstPlainError;
    // Codes the user may type into the grid's first column: one byte.
    const QString codeChars = QStringLiteral("45678'%_- \t;\\?x");
    // Mirrors the first column of the grid, row by row. The loop changes both together; if they
    // drifted apart, the expected sums would belong to other codes than the window's. Changes stay
    // for the following rounds, and two rows may end up with the same code.
    QStringList codes = {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                         QStringLiteral("8")};
    for (int i = 0; i < queries; ++i) {
        if (random.bounded(4) == 0) {
            const int row = random.bounded(codes.size());
            codes[row] = codeChars.at(random.bounded(codeChars.size()));
            QVERIFY(form.CDS_TMP->moveTo(row));
            QVERIFY(form.CDS_TMP->setData(form.CDS_TMP->index(row, 0), codes.at(row)));
        }
        // Now and then a period that does match, dressed up.
        QString year = randomText(random);
        QString month = randomText(random);
        // In one round of three the period comes from an entry: "2024/03/15" gives "2024" and
        // "03", "2024/3/01" gives "2024" and "3". The blank and tab put in front half of the time
        // use up two of the year box's four places, so "2024" then loses its last two digits.
        if (random.bounded(3) == 0) {
            const Entry &e = entries.at(random.bounded(entries.size()));
            year = e.date.section(QLatin1Char('/'), 0, 0);
            month = e.date.section(QLatin1Char('/'), 1, 1).left(2);
            if (random.bounded(2))
                year = QStringLiteral(" \t") + year;
        }
        if (random.bounded(2)) {
            form.bsSkinEdit1->setText(year);
            form.bsSkinEdit2->setText(month);
        } else {
            // Typed or pasted into a box: insert() takes the box's limit.
            form.bsSkinEdit1->clear();
            form.bsSkinEdit1->insert(year);
            form.bsSkinEdit2->clear();
            form.bsSkinEdit2->insert(month);
        }
        QVERIFY(form.bsSkinEdit1->text().size() <= 4 && form.bsSkinEdit2->text().size() <= 2);

        form.bsSkinButton1Click();
        // The period is composed by the form's own function from what the boxes hold after
        // truncation. The test therefore checks the sums for that period, not the way it is
        // composed.
        const QString period = TFormVelmora::periodText(form.bsSkinEdit1->text(), form.bsSkinEdit2->text());
        const auto context = [&] {
            QString shown;
            for (QChar c : period)
                shown += c.unicode() < 0x20 || c.unicode() > 0x7e
                           ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                           : QString(c);
            return QStringLiteral("query %1, seed %2, period '%3'").arg(i).arg(seed()).arg(shown);
        };
        QVERIFY2(boxes.texts().isEmpty(),
                 qPrintable(context() + QStringLiteral(": ") + boxes.texts().join(QLatin1Char(' '))));
        // One sum per grid row, in row order, since the comparison below is by position.
        QList<double> expected;
        for (const QString &code : codes)
            expected << expectedSum(entries, period, code);
        // Exact comparison of doubles holds here because the amounts are whole numbers and 2.5,
        // which binary fractions represent without rounding.
        QVERIFY2(amounts(form.CDS_TMP) == expected, qPrintable(context()));
        // Adds 1 for a round in which at least one class has a sum other than 0.
        matched += expected != QList<double>({0, 0, 0, 0, 0});

        // The plain comparison, where it runs at all, agrees.
        for (const QString &code : codes) {
            QSqlQuery plain(plainConnection.database());
            plain.prepare(QLatin1String(PlainMonthlySum::Sql));
            for (const QVariant &value : PlainMonthlySum::params(period, code))
                plain.addBindValue(value);
            // The plain statement may fail on text that the column's character set cannot take.
            // That is counted and the first case kept for the log, but it does not fail the test;
            // just a wrong sum does.
            if (!plain.exec() || !plain.next()) {
                ++plainErrors;
                if (firstPlainError.isEmpty())
                    firstPlainError = context() + QStringLiteral(": ") + plain.lastError().text();
                continue;
            }
            // qFuzzyCompare() measures relative to the smaller value, which is useless when one
            // side is 0. Adding 1 to both keeps the sums of 0 comparable.
            QVERIFY2(qFuzzyCompare(1 + plain.value(0).toDouble(), 1 + expectedSum(entries, period, code)),
                     qPrintable(context()));
        }
    }
    // One connection for the whole run: no statement failed on the way.
    QCOMPARE(module.SQLConnection1->openCount(), 1);
    qInfo("%d queries, %d of them matching entries; plain form failed %d times%s%s", queries, matched, plainErrors,
          firstPlainError.isEmpty() ? "" : ", first: ", qPrintable(firstPlainError));
    // With the default budget this asks for 150 / 20 = 7 matching rounds. Without it, a run in
    // which every sum is 0 would pass and prove little. Below 20 queries the bound is 0.
    QVERIFY2(matched >= queries / 20, "the run tried matching periods too");
    QCOMPARE(tableRows(ledger), before);
}

void TestBadInput::arbitraryConfigurationBytes()
{
    TestLedger ledger;
    QVERIFY(ledger.create());
    QVERIFY(ledger.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 10);")));
    ledger.writeConfig();
    // The good contents are read once and every round damages a fresh copy, so the damage does not
    // pile up from file to file.
    QFile good(ledger.configFolder() + QStringLiteral("/dbxconnections.ini"));
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray goodConnections = good.readAll();
    QFile goodDriversFile(ledger.configFolder() + QStringLiteral("/dbxdrivers.ini"));
    QVERIFY(goodDriversFile.open(QIODevice::ReadOnly));
    const QByteArray goodDrivers = goodDriversFile.readAll();

    QRandomGenerator random(seed());
    static const char specialBytes[] = "[]=;\r\n\t \x00\xff\xfe\xef\xbb\xbf";
    // The bytes include a zero, so the length is given explicitly, less the literal's own
    // terminator. Without it the array would end at that zero and lose the bytes after it.
    const QByteArray specials(specialBytes, sizeof specialBytes - 1);
    auto mutate = [&](QByteArray bytes) {
        switch (random.bounded(4)) {
        case 0: // random bytes
            // Between 0 and 599 bytes; resize() leaves added bytes undefined, so each one is set.
            bytes.resize(random.bounded(0, 600));
            for (char &c : bytes)
                c = char(random.bounded(256));
            break;
        case 1: // a few bytes changed, put in or taken out
            // One to seven changes, each at a position drawn anew because the length may have
            // changed. An empty array has no position to draw and uses 0, where insert() works and
            // remove() does nothing; overwriting needs an existing byte and is skipped.
            for (int n = random.bounded(1, 8); n > 0; --n) {
                const int at = bytes.isEmpty() ? 0 : random.bounded(bytes.size());
                const char c = random.bounded(2) ? specials.at(random.bounded(specials.size()))
                                                 : char(random.bounded(256));
                switch (random.bounded(3)) {
                case 0:
                    if (!bytes.isEmpty())
                        bytes[at] = c;
                    break;
                case 1:
                    bytes.insert(at, c);
                    break;
                default:
                    bytes.remove(at, 1);
                }
            }
            break;
        case 2: // cut short
            // The + 1 allows the full length as well, so the outcome ranges from an empty file to
            // an unchanged one.
            bytes.truncate(random.bounded(bytes.size() + 1));
            break;
        default: // a UTF-16 or UTF-8 mark in front, or a very long line
            // The array is never empty after the mark is put in front, so a position for the long
            // line can be drawn. That position may be 0 or inside the mark, which then no longer
            // leads the file intact.
            bytes.prepend(random.bounded(2) ? QByteArray("\xff\xfe", 2) : QByteArray("\xef\xbb\xbf"));
            if (random.bounded(2))
                bytes.insert(random.bounded(bytes.size()), QByteArray(100000, 'A'));
        }
        return bytes;
    };

    const int files = budget(300);
    int opened = 0, refused = 0, skipped = 0;
    for (int i = 0; i < files; ++i) {
        // Two files in three are damaged connection files, the rest driver files. Both are written
        // in every round, which also puts back the one damaged before.
        const bool connectionsFile = random.bounded(3) != 0;
        const QByteArray bytes = mutate(connectionsFile ? goodConnections : goodDrivers);
        ledger.writeFile(QStringLiteral("dbxconnections.ini"), connectionsFile ? bytes : goodConnections);
        ledger.writeFile(QStringLiteral("dbxdrivers.ini"), connectionsFile ? goodDrivers : bytes);

        // The reader takes anything, or refuses the file and says why.
        ProfileFile profile;
        // Only the connections file is read here, so a damaged drivers file gets past this point
        // and shows up in the query below. When the reader refuses, the connection must refuse too
        // and pass on the reader's own message.
        if (!profile.load(ledger.configFolder() + QStringLiteral("/dbxconnections.ini"))) {
            TDataModPub module;
            QVERIFY(!module.SQLConnection1->open());
            QVERIFY2(module.SQLConnection1->lastError().contains(profile.error()),
                     qPrintable(module.SQLConnection1->lastError()));
            ++refused;
            continue;
        }
        // A Database naming a host would send the engine to the network.
        const QString database = profile.value(QStringLiteral("Quandor"), QStringLiteral("Database"));
        if (database.contains(QLatin1Char(':')) || database.contains(QLatin1Char('@'))
            || database.startsWith(QLatin1String("//")) || database.startsWith(QLatin1String("\\\\"))) {
            ++skipped;
            continue;
        }

        TDataModPub module;
        SqlDataSet dataSet;
        dataSet.setSqlConnection(QStringLiteral("DataModPub.SQLConnection1"));
        QVector<SqlDataSet::Row> rows;
        // The first 200 bytes in hexadecimal, so that arbitrary contents can be printed in a
        // failure message.
        const QString context =
            QStringLiteral("file %1, seed %2: %3").arg(i).arg(seed()).arg(QString::fromLatin1(bytes.left(200).toHex()));
        // Damage may hit a part that does not matter, so opening is allowed, but then the sum must
        // be the 10 of the single entry. A result without rows reads as 0 through value() and
        // fails the check instead of indexing past the end.
        if (dataSet.execute(QString::fromLatin1(MonthlySum::Sql),
                            MonthlySum::params(QStringLiteral("2024/03"), QStringLiteral("4")), &rows)) {
            ++opened;
            QVERIFY2(rows.value(0).value(0).toDouble() == 10.0, qPrintable(context));
        } else {
            ++refused;
            QVERIFY2(!dataSet.lastError().isEmpty(), qPrintable(context));
            // Closed, or open because the statement failed on its own (a
            // character set that cannot hold the text, with Qt 5): then the
            // server still answers on it.
            QVERIFY2(!module.SQLConnection1->isConnected() || !module.SQLConnection1->closeIfLost(),
                     qPrintable(context));
        }
    }
    qInfo("%d configuration files: %d opened, %d refused with a message, %d not tried (Database names a host)", files,
          opened, refused, skipped);
    // Shows that the damage really reaches the code that reads the files. A budget of very few
    // files can miss every refusal and fail here.
    QVERIFY(refused > 0);
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
