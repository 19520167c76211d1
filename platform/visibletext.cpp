/*
 * Walks the bytes once from front to back: where a whole UTF-8 character starts it is copied,
 * otherwise one byte is escaped and the walk resumes at the very next byte, so what follows a
 * broken lead is judged afresh.
 */
#include "visibletext.h"

namespace {

QString escaped(uchar byte)
{
    return QStringLiteral("\\x") + QString::number(uint(byte), 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// The length of the valid UTF-8 character at `at`, or 0: no overlong
// forms, no surrogates, nothing beyond U+10FFFF.
int characterLength(const QByteArray &bytes, int at)
{
    // Reading past the end gives 0, which is no continuation byte, so a character cut short there
    // fails without a bounds check of its own.
    const auto byte = [&](int i) { return i < bytes.size() ? uchar(bytes.at(i)) : 0; };
    const auto continuation = [&](int i) { return (byte(i) & 0xC0) == 0x80; };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uchar second = byte(at + 1);
        // ED A0 80 would be the surrogate U+D800: its second byte is not below A0, so the result
        // is 0 and the caller writes \xED\xA0\x80.
        const bool ok = (lead == 0xE0 ? second >= 0xA0 : true) && (lead == 0xED ? second < 0xA0 : true);
        return ok && continuation(at + 1) && continuation(at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uchar second = byte(at + 1);
        const bool ok = (lead == 0xF0 ? second >= 0x90 : true) && (lead == 0xF4 ? second < 0x90 : true);
        return ok && continuation(at + 1) && continuation(at + 2) && continuation(at + 3) ? 4 : 0;
    }
    return 0;
}

} // namespace

namespace VisibleText {

QString fromUtf8(const QByteArray &bytes)
{
    // Empty, not null, for no bytes: an empty account number is one.
    QString text = QStringLiteral("");
    for (int at = 0; at < bytes.size();) {
        const int length = characterLength(bytes, at);
        const uchar lead = uchar(bytes.at(at));
        if (length == 0 || (length == 1 && (lead < 0x20 || lead == 0x7F))) {
            text += escaped(lead);
            ++at;
            continue;
        }
        // Without the doubling, a tab byte and the four typed characters \x09 would both read
        // \x09; the typed ones come out as \\x09.
        if (lead == '\\')
            text += QLatin1String("\\\\");
        else
            text += QString::fromUtf8(bytes.constData() + at, length);
        at += length;
    }
    return text;
}

} // namespace VisibleText
