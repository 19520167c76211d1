#include "accountbreakdown.h"

#include "monthlyquery.h"
#include "monthlysum.h"

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QStringDecoder>
#else
#include <QTextCodec>
#endif

#include <QHash>

#include <algorithm>

namespace AccountBreakdown {

QString sql(int numberBytes)
{
    // Through Qt's driver the number comes as text, which the server
    // converts into the connection's character set (the driver would read
    // OCTETS as if they were in that character set).
    const QString account = numberBytes > 0 ? QStringLiteral("VARCHAR(%1) CHARACTER SET OCTETS").arg(numberBytes)
                                            : QStringLiteral("TYPE OF COLUMN ACC_MAST.ACC_NO");
    const QString number = numberBytes > 0 ? QStringLiteral("CAST(NUMBER AS %1)").arg(account)
                                           : QStringLiteral("NUMBER");
    return QStringLiteral("EXECUTE BLOCK (PREFIX VARCHAR(64) CHARACTER SET UTF8 = ?,"
                          " PERIOD VARCHAR(64) CHARACTER SET UTF8 = ?, CODE VARCHAR(64) CHARACTER SET UTF8 = ?)"
                          " RETURNS (ACCOUNT %1, AMOUNT NUMERIC(18,2)) AS"
                          " DECLARE NUMBER TYPE OF COLUMN ACC_MAST.ACC_NO;"
                          " DECLARE DATE_VALUE TYPE OF COLUMN ACC_MAST.ACC_DATE;"
                          " DECLARE CODE_VALUE TYPE OF COLUMN ACC_MAST.ACC_NO;"
                          " DECLARE COMPARABLE SMALLINT = 1;"
                          " BEGIN"
                          "  BEGIN"
                          "   DATE_VALUE = PERIOD;"
                          "   CODE_VALUE = CODE;"
                          "   WHEN GDSCODE arith_except, GDSCODE convert_error DO COMPARABLE = 0;"
                          "  END"
                          "  IF (COMPARABLE = 1) THEN"
                          "   FOR SELECT ACC_NO, SUM(R_AMOUNT) FROM ACC_MAST"
                          "    WHERE ACC_DATE STARTING WITH :PREFIX"
                          "    AND SUBSTRING(ACC_NO FROM 1 FOR 1) = :CODE"
                          "    AND SUBSTRING(ACC_DATE FROM 1 FOR 7) = :PERIOD"
                          "    GROUP BY ACC_NO ORDER BY ACC_NO"
                          "    INTO :NUMBER, :AMOUNT DO"
                          "   BEGIN"
                          "    ACCOUNT = %2;"
                          "    SUSPEND;"
                          "   END"
                          "  ACCOUNT = NULL;"
                          "  AMOUNT = NULL;"
                          "  IF (COMPARABLE = 1) THEN"
                          "   SELECT SUM(R_AMOUNT) FROM ACC_MAST"
                          "    WHERE ACC_DATE STARTING WITH :PREFIX"
                          "    AND SUBSTRING(ACC_NO FROM 1 FOR 1) = :CODE"
                          "    AND SUBSTRING(ACC_DATE FROM 1 FOR 7) = :PERIOD"
                          "    INTO :AMOUNT;"
                          "  SUSPEND;"
                          " END")
        .arg(account, number);
}

QVector<QVariant> params(const QString &period, const QString &code)
{
    // The same three values as the monthly sum: prefix, period, code.
    return MonthlySum::params(period, code);
}

namespace {

// CHAR columns come back blank-padded, and read as bytes padded with
// zero bytes to the room the connection's character set would need; the
// padding carries no meaning.
QString withoutPadding(QString number)
{
    while (number.endsWith(QLatin1Char(' ')) || number.endsWith(QChar(0)))
        number.chop(1);
    return number;
}

QByteArray withoutPadding(QByteArray bytes)
{
    while (bytes.endsWith(' ') || bytes.endsWith('\0'))
        bytes.chop(1);
    return bytes;
}

// A NUMERIC(18,2) as Qt's driver writes it ("802.5", "3") with the two
// places the client API gives it ("802.50", "3.00").
QString withCents(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Qt's driver goes through a double: "530.9300000000001".
    if (text.size() - text.indexOf(QLatin1Char('.')) > 3 && text.contains(QLatin1Char('.')))
        return QString::number(text.toDouble(), 'f', 2);
    const int point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text + QStringLiteral(".00");
    return text.leftJustified(point + 3, QLatin1Char('0'));
}

// The text codec's name for a Firebird character set; UTF-8 for those
// that name none (NONE, OCTETS) and for those not listed.
const char *codecName(int characterSetId)
{
    switch (characterSetId) {
    case 2:  // ASCII
    case 21: // ISO8859_1
        return "ISO-8859-1";
    case 5:
        return "Shift_JIS";
    case 6:
        return "EUC-JP";
    case 44:
        return "EUC-KR";
    case 51:
        return "windows-1250";
    case 52:
        return "windows-1251";
    case 53:
        return "windows-1252";
    case 56:
        return "Big5";
    case 57:
        return "GB2312";
    case 68:
        return "GBK";
    default:
        return "UTF-8";
    }
}

// Whether a decoder's text stands for bytes it could not decode: the
// replacement character, or one of the private-use characters that some
// decoders give for bytes no character set assigns (Big5's 0xFF).
bool undecoded(const QString &text)
{
    for (const QChar c : text) {
        if (c == QChar::ReplacementCharacter || c.category() == QChar::Other_PrivateUse)
            return true;
    }
    return false;
}

// `bytes` decoded whole, or false when some of them are no character.
bool decodeWhole(const QByteArray &bytes, const char *codec, QString *text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QStringDecoder decoder(codec, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = decoder.decode(bytes);
    return !decoder.hasError() && !undecoded(*text);
#else
    QTextCodec *textCodec = QTextCodec::codecForName(codec);
    if (!textCodec)
        textCodec = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    *text = textCodec->toUnicode(bytes.constData(), bytes.size(), &state);
    // Qt 5's Big5 decoder keeps a lead byte without its second to itself,
    // reporting nothing: the text must give the bytes back.
    return state.invalidChars == 0 && state.remainingChars == 0 && !undecoded(*text)
        && textCodec->fromUnicode(*text) == bytes;
#endif
}

// The parts of an exact decimal text: its sign, and its digits before and
// after the point without leading zeros.
struct Decimal
{
    bool negative = false;
    QString whole;
    QString fraction;
};

Decimal decimal(const QString &text)
{
    Decimal value;
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        value.negative = digits.startsWith(QLatin1Char('-'));
        digits.remove(0, 1);
    }
    const int point = digits.indexOf(QLatin1Char('.'));
    value.whole = point < 0 ? digits : digits.left(point);
    value.fraction = point < 0 ? QString() : digits.mid(point + 1);
    while (value.whole.startsWith(QLatin1Char('0')))
        value.whole.remove(0, 1);
    return value;
}

} // namespace

QString decodeNumber(const QByteArray &bytes, int characterSetId)
{
    // A backslash of the number's own is doubled, so that no number reads
    // like another's escaped bytes.
    const auto escaped = [](QString text) { return text.replace(QLatin1Char('\\'), QLatin1String("\\\\")); };
    const char *codec = codecName(characterSetId);
    QString text;
    if (decodeWhole(bytes, codec, &text))
        return escaped(text);
    // Character by character: the shortest run of bytes from here that
    // makes one (four bytes at most, as in UTF-8), else the byte escaped.
    text.clear();
    for (int at = 0; at < bytes.size();) {
        int length = 1;
        QString piece;
        while (length <= 4 && at + length <= bytes.size() && !decodeWhole(bytes.mid(at, length), codec, &piece))
            ++length;
        if (length <= 4 && at + length <= bytes.size() && !piece.isEmpty()) {
            text += escaped(piece);
            at += length;
        } else {
            text += QStringLiteral("\\x")
                  + QString::number(uchar(bytes.at(at)), 16).rightJustified(2, QLatin1Char('0')).toUpper();
            ++at;
        }
    }
    return text;
}

bool largerMagnitude(const QString &a, const QString &b)
{
    const Decimal x = decimal(a);
    const Decimal y = decimal(b);
    if (x.whole.size() != y.whole.size())
        return x.whole.size() > y.whole.size();
    if (x.whole != y.whole)
        return x.whole > y.whole;
    const int places = qMax(x.fraction.size(), y.fraction.size());
    return x.fraction.leftJustified(places, QLatin1Char('0')) > y.fraction.leftJustified(places, QLatin1Char('0'));
}

// The padding that alone tells an account from another, written visibly:
// in an OCTETS or VARCHAR column "4A" and "4A  " are two accounts.
QString visiblePadding(const QByteArray &padding)
{
    QString text;
    for (const char byte : padding)
        text += byte == ' ' ? QStringLiteral("\\x20") : QStringLiteral("\\x00");
    return text;
}

Result fromRows(const QVector<QVector<QString>> &rows, int characterSetId)
{
    Result result;
    // How many accounts share each number once its padding is gone.
    // (Through Qt's driver the number comes as text, through the client
    // API as its bytes, one character each.)
    const auto bytesOf = [characterSetId](const QString &number) {
        return characterSetId < 0 ? number.toUtf8() : number.toLatin1();
    };
    QHash<QByteArray, int> stems;
    for (const QVector<QString> &row : rows) {
        if (!row.value(0).isNull())
            ++stems[withoutPadding(bytesOf(row.value(0)))];
    }
    for (const QVector<QString> &row : rows) {
        // The last row, the total, is the one without a number: an entry
        // without one never matches a class.
        if (row.value(0).isNull()) {
            result.totalText = withCents(row.value(1));
            result.total = MonthlyQuery::amountFromText(result.totalText);
            continue;
        }
        const QByteArray bytes = bytesOf(row.value(0));
        const QByteArray stem = withoutPadding(bytes);
        QString number = characterSetId < 0 ? QString::fromUtf8(stem).replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                                            : withoutPadding(decodeNumber(stem, characterSetId));
        if (stems.value(stem) > 1)
            number += visiblePadding(bytes.mid(stem.size()));
        const QString amountText = withCents(row.value(1));
        result.accounts.append({number, amountText, MonthlyQuery::amountFromText(amountText)});
    }
    // The server gave them in the order of their numbers, which ties keep.
    std::stable_sort(result.accounts.begin(), result.accounts.end(), [](const Account &a, const Account &b) {
        if (a.amountText.isNull() || b.amountText.isNull())
            return !a.amountText.isNull() && b.amountText.isNull();
        return largerMagnitude(a.amountText, b.amountText);
    });
    return result;
}

} // namespace AccountBreakdown
