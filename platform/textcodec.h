#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The host's ANSI code page is Big5 (code page 950): configuration files
// written on Windows come in it, and text fields are sized in its bytes.
namespace TextCodec {

// Encodes to Big5; returns false when some character has no Big5 form.
bool toBig5(const QString &text, QByteArray *out);
QString fromBig5(const QByteArray &bytes);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF, nothing cut short).
bool isUtf8(const QByteArray &bytes);

// A configuration file's text, line by line. A byte order mark names the
// encoding of the whole file: UTF-8, UTF-16 little- or big-endian (a lone
// last byte of a UTF-16 file is dropped). Without one each line is read on
// its own: as UTF-8 when it is valid UTF-8, else in Big5, so that a line
// written in the ANSI code page leaves the other lines as they are.
struct ProfileText
{
    enum Encoding { Utf8OrBig5, Utf8Bom, Utf16LittleEndian, Utf16BigEndian };
    struct Line
    {
        QString text;
        // False when the line is not text in its encoding (or holds a NUL);
        // text is then what could be made of it.
        bool decoded = true;
    };
    Encoding encoding = Utf8OrBig5;
    QVector<Line> lines;
};
ProfileText decodeProfile(const QByteArray &bytes);

} // namespace TextCodec
