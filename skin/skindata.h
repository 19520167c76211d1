#pragma once

#include "profilefile.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPixmap>
#include <QPointer>

class CompressedStoredSkin;
class QWidget;

// The skin read from a stored skin: the colours, images and fonts that
// SKIN.INI gives each skinned part. Controls attached to it take their look
// from it and follow it when the skin changes; a skin that cannot be read
// leaves them with the plain look.
class SkinData : public QObject
{
    Q_OBJECT
public:
    enum class Part { Panel, Label, Edit, Button };

    explicit SkinData(QObject *parent = nullptr);

    CompressedStoredSkin *compressedStoredSkin() const { return m_storedSkin; }
    void setCompressedStoredSkin(CompressedStoredSkin *storedSkin);

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }

    // Read from a valid skin only; empty otherwise.
    QColor color(const QString &name) const;
    QPixmap pixmap(const QString &section, const QString &key = QStringLiteral("Image")) const;
    QMargins margins(const QString &section) const;
    int number(const QString &section, const QString &key, int fallback) const;

    void attach(QWidget *control, Part part);
    // The skin's font for the part, or the part's default where it names none.
    QFont font(Part part) const;
    // What a control of the part shows where the skin names no font.
    static QFont defaultFont(Part part);

signals:
    void changed();

private:
    void load();
    bool read();
    bool fail(const QString &error);
    void apply(QWidget *control, Part part) const;
    QString styleSheet(const QWidget *control, Part part) const;
    QString imageUrl(const QString &section, const QString &key) const;

    CompressedStoredSkin *m_storedSkin = nullptr;
    bool m_valid = false;
    QString m_error;
    ProfileFile m_ini;
    QHash<QString, QColor> m_colors;
    QHash<QString, QPixmap> m_pixmaps;
    QList<QPair<QPointer<QWidget>, Part>> m_controls;
};
