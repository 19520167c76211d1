/*
 * Reads SKIN.INI and the images it names from a stored skin and turns them into colours, pixmaps,
 * fonts and Qt style sheets. Setting a stored skin and that skin's changed signal both run load(),
 * which calls read(), applies the result to the attached controls that still exist and then emits
 * changed(). read() stops at the first fault and load() then empties what was read, so a skin
 * counts whole or not at all. apply() looks its values up in m_ini again, so m_valid and m_ini
 * must be settled before the controls are styled.
 */
#include "skindata.h"

#include "compressedstoredskin.h"

#include <QFile>
#include <QImage>
#include <QWidget>
#include <QtDebug>

#include <utility>

namespace {

// Sections SKIN.INI must have. Label is not among them: without it a label takes the WindowText
// colour and the default font.
const char *const Sections[] = {"Colors", "Frame", "Caption", "CaptionButtons", "Panel", "Edit", "Button"};
const char *const ImageKeys[] = {"Image", "InactiveImage", "HotImage", "DownImage", "CloseImage", "Glyphs"};
const char *const Colors[] = {"ButtonFace", "ButtonText", "ButtonShadow", "WindowText"};

QString sectionOf(SkinData::Part part)
{
    switch (part) {
    case SkinData::Part::Panel:
        return QStringLiteral("Panel");
    case SkinData::Part::Label:
        return QStringLiteral("Label");
    case SkinData::Part::Edit:
        return QStringLiteral("Edit");
    case SkinData::Part::Button:
        return QStringLiteral("Button");
    }
    return QString();
}

// Exactly `count` whole numbers separated by commas. "1,2" with a count of 3 clears `ok` and
// returns two values, so a caller must look at `ok` before it indexes the list.
QList<int> numbers(const QString &text, int count, bool *ok)
{
    QList<int> values;
    const QStringList parts = text.split(QLatin1Char(','));
    *ok = parts.size() == count;
    for (const QString &part : parts) {
        bool partOk = false;
        values << part.trimmed().toInt(&partOk);
        *ok = *ok && partOk;
    }
    return values;
}

// "red,green,blue"; invalid when it is not that.
QColor rgbColor(const QString &text)
{
    // QColor itself rejects a part outside 0 to 255, so "256,0,0" parses as numbers and still
    // comes out invalid.
    bool ok = false;
    const QList<int> rgb = numbers(text, 3, &ok);
    return ok ? QColor(rgb.at(0), rgb.at(1), rgb.at(2)) : QColor();
}

} // namespace

SkinData::SkinData(QObject *parent)
    : QObject(parent)
{
}

void SkinData::setCompressedStoredSkin(CompressedStoredSkin *storedSkin)
{
    // Without this the previous stored skin could still trigger load() after it was replaced.
    if (m_storedSkin)
        disconnect(m_storedSkin, nullptr, this, nullptr);
    m_storedSkin = storedSkin;
    if (m_storedSkin)
        connect(m_storedSkin, &CompressedStoredSkin::changed, this, &SkinData::load);
    load();
}

void SkinData::load()
{
    m_valid = read();
    if (!m_valid) {
        // read() may have stopped halfway. Emptying all three makes color(), pixmap() and number()
        // answer as if there were no skin, not from half of one.
        m_colors.clear();
        m_pixmaps.clear();
        m_ini = ProfileFile();
        qWarning("The window's skin cannot be read (%s); the window keeps the plain look.", qPrintable(m_error));
    }
    // A control destroyed since attach() leaves a null QPointer in the list, which is skipped. On
    // a failed read the loop still runs, to take the old skin off the controls.
    for (const auto &control : std::as_const(m_controls)) {
        if (control.first)
            apply(control.first, control.second);
    }
    emit changed();
}

bool SkinData::fail(const QString &error)
{
    m_error = error;
    return false;
}

bool SkinData::read()
{
    m_error.clear();
    m_colors.clear();
    m_pixmaps.clear();
    if (!m_storedSkin)
        return fail(QStringLiteral("no stored skin"));
    const QString iniPath = m_storedSkin->filePath(QStringLiteral("SKIN.INI"));
    if (!m_ini.load(iniPath))
        return fail(QStringLiteral("SKIN.INI: %1").arg(m_ini.error()));
    for (const char *section : Sections) {
        if (!m_ini.hasSection(QLatin1String(section)))
            return fail(QStringLiteral("SKIN.INI has no [%1] section").arg(QLatin1String(section)));
    }

    for (const auto &entry : m_ini.section(QStringLiteral("Colors"))) {
        const QColor color = rgbColor(entry.second);
        if (!color.isValid())
            return fail(QStringLiteral("SKIN.INI: colour %1 is not red,green,blue").arg(entry.first));
        m_colors.insert(entry.first.toLower(), color);
    }
    for (const char *name : Colors) {
        if (!m_colors.contains(QString::fromLatin1(name).toLower()))
            return fail(QStringLiteral("SKIN.INI gives no colour %1").arg(QLatin1String(name)));
    }

    const QColor transparent = rgbColor(m_ini.value(QStringLiteral("Skin"), QStringLiteral("TransparentColor")));

    // Every image SKIN.INI names must be there and decode.
    for (const char *section : Sections) {
        for (const char *imageKey : ImageKeys) {
            const QString file = m_ini.value(QLatin1String(section), QLatin1String(imageKey));
            // Keys a section does not use are skipped here, and a file named by several keys is
            // decoded once, under its name as SKIN.INI writes it.
            if (file.isEmpty() || m_pixmaps.contains(file))
                continue;
            const QString path = m_storedSkin->filePath(file);
            if (!QFile::exists(path))
                return fail(QStringLiteral("%1, named in [%2], is missing").arg(file, QLatin1String(section)));
            QImage image;
            if (!image.load(path))
                return fail(QStringLiteral("%1 is not an image").arg(file));
            if (transparent.isValid()) {
                // The loop below treats a pixel as one QRgb, which holds only for a 32-bit format.
                image = image.convertToFormat(QImage::Format_ARGB32);
                const QRgb keyRgb = transparent.rgb();
                for (int y = 0; y < image.height(); ++y) {
                    auto line = reinterpret_cast<QRgb *>(image.scanLine(y));
                    for (int x = 0; x < image.width(); ++x) {
                        // The key colour has full alpha, so the pixel's alpha is forced to full
                        // before comparing: with the key 255,0,255 a pixel 0x80ff00ff matches
                        // 0xffff00ff and becomes fully transparent.
                        if ((line[x] | 0xff000000) == keyRgb)
                            line[x] = 0;
                    }
                }
            }
            m_pixmaps.insert(file, QPixmap::fromImage(image));
        }
    }
    // Only Image, and Glyphs below, are required. The hot, down, inactive and close images may be
    // absent.
    for (const char *section : {"Frame", "Caption", "CaptionButtons", "Panel", "Edit", "Button"}) {
        if (m_ini.value(QLatin1String(section), QStringLiteral("Image")).isEmpty())
            return fail(QStringLiteral("SKIN.INI: [%1] names no Image").arg(QLatin1String(section)));
    }
    if (m_ini.value(QStringLiteral("CaptionButtons"), QStringLiteral("Glyphs")).isEmpty())
        return fail(QStringLiteral("SKIN.INI: [CaptionButtons] names no Glyphs"));
    return true;
}

QColor SkinData::color(const QString &name) const
{
    return m_colors.value(name.toLower());
}

QPixmap SkinData::pixmap(const QString &section, const QString &key) const
{
    // Two lookups: section and key give the file name, the file name gives the pixmap. An empty
    // name is never stored, so it yields a null pixmap.
    return m_pixmaps.value(m_ini.value(section, key));
}

QMargins SkinData::margins(const QString &section) const
{
    bool ok = false;
    const QList<int> m = numbers(m_ini.value(section, QStringLiteral("Margins")), 4, &ok);
    return ok ? QMargins(m.at(0), m.at(1), m.at(2), m.at(3)) : QMargins();
}

int SkinData::number(const QString &section, const QString &key, int fallback) const
{
    bool ok = false;
    const int value = m_ini.value(section, key).toInt(&ok);
    return ok ? value : fallback;
}

void SkinData::attach(QWidget *control, Part part)
{
    m_controls.append({control, part});
    apply(control, part);
}

QFont SkinData::defaultFont(Part part)
{
    QFont font;
    if (part == Part::Label) {
        font.setFamily(QStringLiteral("MS Sans Serif"));
        font.setPointSize(8);
    } else {
        font.setFamily(QStringLiteral("Arial"));
        font.setPixelSize(14);
    }
    return font;
}

QFont SkinData::font(Part part) const
{
    QFont font = defaultFont(part);
    if (!m_valid)
        return font;
    const QString section = sectionOf(part);
    const QString family = m_ini.value(section, QStringLiteral("FontName"));
    // FontName decides: without it FontHeight and FontStyle are ignored as well.
    if (family.isEmpty())
        return font;
    font.setFamily(family);
    // Replaces the point size a label's default font carries; a QFont has either a point size or a
    // pixel size.
    font.setPixelSize(number(section, QStringLiteral("FontHeight"), 14));
    font.setBold(m_ini.value(section, QStringLiteral("FontStyle")).compare(QLatin1String("Bold"), Qt::CaseInsensitive)
                 == 0);
    return font;
}

void SkinData::apply(QWidget *control, Part part) const
{
    // A panel has no text of its own here, and in Qt its font would pass
    // on to the grid and charts inside it; the panel's font stays with font().
    if (part != Part::Panel)
        control->setFont(font(part));
    // An empty style sheet removes the one set for an earlier skin.
    control->setStyleSheet(m_valid ? styleSheet(control, part) : QString());
    // Labels fit their text, in whatever font it now has.
    if (part == Part::Label)
        control->adjustSize();
}

QString SkinData::imageUrl(const QString &section, const QString &key) const
{
    // SKIN.INI lists margins as left, top, right, bottom, but a style sheet wants top, right,
    // bottom, left: "3,4,5,6" becomes "4 5 6 3". The same numbers cut the image and set the border
    // width, so the corners are not scaled. m_storedSkin is not null here, because apply() asks
    // for a style sheet only while m_valid is set.
    const QMargins m = margins(section);
    return QStringLiteral("border-image: url(\"%1\") %2 %3 %4 %5 stretch stretch; border-width: %2px %3px %4px %5px;")
        .arg(m_storedSkin->filePath(m_ini.value(section, key)))
        .arg(m.top())
        .arg(m.right())
        .arg(m.bottom())
        .arg(m.left());
}

QString SkinData::styleSheet(const QWidget *control, Part part) const
{
    const QString section = sectionOf(part);
    // The selector holds the object name so that the rule stays off widgets inside the control.
    // The name is read now, so it must be set before attach().
    const QString id = QStringLiteral("#") + control->objectName();
    const QColor fontColor = rgbColor(m_ini.value(section, QStringLiteral("FontColor")));
    switch (part) {
    case Part::Panel:
        return QStringLiteral("QFrame%1 { %2 }").arg(id, imageUrl(section, QStringLiteral("Image")));
    case Part::Label:
        return QStringLiteral("QLabel%1 { color: %2; background: transparent; }")
            .arg(id, (fontColor.isValid() ? fontColor : color(QStringLiteral("WindowText"))).name());
    case Part::Edit:
        return QStringLiteral("QLineEdit%1 { %2 padding: 0px 1px; color: %3; selection-background-color: %4; }")
            .arg(id, imageUrl(section, QStringLiteral("Image")), color(QStringLiteral("WindowText")).name(),
                 color(QStringLiteral("ButtonShadow")).name());
    case Part::Button: {
        // A pressed button is usually hovered too, and of two equally specific rules the later one
        // wins, so the pressed rule has to follow the hover rule.
        QString sheet = QStringLiteral("QPushButton%1 { %2 color: %3; }")
                            .arg(id, imageUrl(section, QStringLiteral("Image")),
                                 color(QStringLiteral("ButtonText")).name());
        // Hot and pressed images, where the skin has them.
        for (const auto &state : {qMakePair(QStringLiteral("hover"), QStringLiteral("HotImage")),
                                  qMakePair(QStringLiteral("pressed"), QStringLiteral("DownImage"))}) {
            if (!m_ini.value(section, state.second).isEmpty())
                sheet +=
                    QStringLiteral(" QPushButton%1:%2 { %3 }").arg(id, state.first, imageUrl(section, state.second));
        }
        return sheet;
    }
    }
    return QString();
}
