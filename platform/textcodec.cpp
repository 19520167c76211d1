/*
 * Converts text to and from Big5 and decodes the bytes of a whole profile into lines. A byte order
 * mark at the start selects UTF-8 or UTF-16; without one, each line is judged by itself, first as
 * UTF-8 and then as Big5, so one profile may mix the two. A line that does not decode cleanly is
 * still kept, with a readable approximation and a flag that says so.
 */
#include "textcodec.h"

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QStringDecoder>
#include <QStringEncoder>
#else
#include <QTextCodec>
#endif

namespace TextCodec {

bool toBig5(const QString &text, QByteArray *out)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QStringEncoder encoder("Big5");
    // Without a Big5 converter in this Qt, no text counts as encodable, not even plain ASCII.
    if (!encoder.isValid())
        return false;
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return false;
#else
    QTextCodec *codec = QTextCodec::codecForName("Big5");
    if (!codec)
        return false;
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    QByteArray bytes = codec->fromUnicode(text.constData(), text.size(), &state);
    if (state.invalidChars > 0)
        return false;
#endif
    // Round trip: characters that the encoder silently maps to a
    // look-alike do not count as encodable.
    if (fromBig5(bytes) != text)
        return false;
    // Reached only after every check, so a failed call leaves the caller's bytes alone; null
    // serves a caller that only wants the answer.
    if (out)
        *out = bytes;
    return true;
}

QString fromBig5(const QByteArray &bytes)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Reading does not fail: without a Big5 converter each byte becomes the Latin-1 character of
    // the same value.
    QStringDecoder decoder("Big5");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
#else
    QTextCodec *codec = QTextCodec::codecForName("Big5");
    return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
#endif
}

// Strict check that rebuilds each code point. E4 B8 AD starts with 4, grows to 0x138 and ends as
// 0x4E2D, which is accepted. Empty input passes.
bool isUtf8(const QByteArray &bytes)
{
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        char32_t smallest = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2, code = c & 0x1F, smallest = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, code = c & 0x0F, smallest = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, code = c & 0x07, smallest = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the bytes is refused before the loop below could read
        // past them.
        if (n - i < length)
            return false;
        for (int k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        // Refuses overlong forms (C0 80 gives 0, below 0x80), surrogates (ED A0 80 gives 0xD800)
        // and codes beyond Unicode's end.
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

namespace {

// Big5 as code page 950 lays it out: a lead byte 0x81..0xFE and a trail
// byte 0x40..0x7E or 0xA1..0xFE; and every pair one the decoder knows.
bool decodeBig5(const QByteArray &bytes, QString *text)
{
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.constData());
    bool wellFormed = true;
    for (qsizetype i = 0; i < bytes.size() && wellFormed; ++i) {
        if (s[i] < 0x80)
            continue;
        const bool lead = s[i] >= 0x81 && s[i] <= 0xFE;
        // A lead byte at the very end gets the trail 0, which lies outside both ranges and so
        // fails.
        const unsigned char trail = i + 1 < bytes.size() ? s[i + 1] : 0;
        wellFormed = lead && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE));
        // Steps over the trail byte, which may itself look like a lead: in A4 A4 41 the second A4
        // must not be paired with 41.
        ++i;
    }
    *text = fromBig5(bytes);
    return wellFormed && !text->contains(QChar::ReplacementCharacter);
}

// The order matters: UTF-8 has the stricter pattern, so it is tried before Big5. After a UTF-8
// mark Big5 is not tried at all, and a malformed line is flagged instead.
void addLine(ProfileText *profile, const QByteArray &line)
{
    ProfileText::Line decoded;
    if (line.contains('\0')) {
        // Whole: the QByteArray forms stop at a NUL in Qt 5.
        decoded.text = QString::fromLatin1(line.constData(), int(line.size()));
        decoded.decoded = false;
    } else if (isUtf8(line)) {
        decoded.text = QString::fromUtf8(line.constData(), int(line.size()));
    } else if (profile->encoding == ProfileText::Utf8Bom) {
        decoded.text = QString::fromUtf8(line.constData(), int(line.size()));
        decoded.decoded = false;
    } else {
        decoded.decoded = decodeBig5(line, &decoded.text);
    }
    profile->lines.append(decoded);
}

void splitBytes(ProfileText *profile, const QByteArray &bytes, qsizetype from)
{
    // The bound is inclusive so that the text after the last newline counts as a line even when
    // empty: "a\n" gives "a" and "". A carriage return stays in its line.
    while (from <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        addLine(profile, bytes.mid(from, end - from));
        from = end + 1;
    }
}

// UTF-16 after its mark, by code units: a line holding a NUL or half of a
// surrogate pair is not text.
void splitUtf16(ProfileText *profile, const QByteArray &bytes)
{
    const bool bigEndian = profile->encoding == ProfileText::Utf16BigEndian;
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.constData()) + 2;
    // The caller has matched the two-byte mark, so this is not negative; an odd last byte is left
    // out, 7 bytes giving 2 units.
    const qsizetype units = (bytes.size() - 2) / 2;
    auto unit = [&](qsizetype i) {
        return char16_t(bigEndian ? (s[2 * i] << 8) | s[2 * i + 1] : s[2 * i] | (s[2 * i + 1] << 8));
    };
    ProfileText::Line line;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (u == u'\n') {
            profile->lines.append(line);
            line = ProfileText::Line();
            continue;
        }
        // A valid pair is taken whole, and the increment moves past its low half so that the test
        // below does not see it as a stray.
        if (QChar::isHighSurrogate(u) && i + 1 < units && QChar::isLowSurrogate(unit(i + 1))) {
            line.text.append(QChar(u));
            line.text.append(QChar(unit(++i)));
            continue;
        }
        if (u == 0 || QChar::isSurrogate(u)) {
            line.decoded = false;
            line.text.append(QChar::ReplacementCharacter);
            continue;
        }
        line.text.append(QChar(u));
    }
    // The last line has no newline to end it, so it is added here, empty or not, as splitBytes()
    // does.
    profile->lines.append(line);
}

} // namespace

ProfileText decodeProfile(const QByteArray &bytes)
{
    ProfileText profile;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        profile.encoding = ProfileText::Utf8Bom;
        splitBytes(&profile, bytes, 3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        // UTF-16 needs its own splitter because the byte 0A can be half of a character, as in
        // U+4E0A.
        profile.encoding = ProfileText::Utf16LittleEndian;
        splitUtf16(&profile, bytes);
    } else if (bytes.startsWith("\xFE\xFF")) {
        profile.encoding = ProfileText::Utf16BigEndian;
        splitUtf16(&profile, bytes);
    } else {
        splitBytes(&profile, bytes, 0);
    }
    return profile;
}

} // namespace TextCodec
