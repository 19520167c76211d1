#pragma once

#include <QByteArray>
#include <QString>

// Text in which every byte can be seen: for labels that must never look
// alike when what they stand for differs, such as account numbers.
namespace VisibleText {

// The UTF-8 text of `bytes`, with each byte that is not part of a valid
// UTF-8 character written as \xHH (a byte of another character set, or
// one that no character set holds), control characters written the same
// way, and a backslash doubled, so that no two byte strings read alike.
QString fromUtf8(const QByteArray &bytes);

} // namespace VisibleText
