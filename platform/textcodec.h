#pragma once

#include <QByteArray>
#include <QString>

// The host's ANSI code page is Big5 (code page 950): configuration files
// written on Windows come in it, and text fields are sized in its bytes.
namespace TextCodec {

// Encodes to Big5; returns false when some character has no Big5 form.
bool toBig5(const QString &text, QByteArray *out);
QString fromBig5(const QByteArray &bytes);

// Decodes a configuration file: UTF-8 (with or without BOM) or UTF-16 with
// a BOM when the bytes say so, else Big5.
QString decodeProfile(const QByteArray &bytes);

} // namespace TextCodec
