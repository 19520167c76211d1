// Draws the images of the window's skin: make-skin FOLDER
// The pictures are committed; run this only to change the look.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

namespace {

// Pixels of this colour are see-through in caption buttons and glyphs.
const QColor Key(255, 0, 255);

const QColor Face(214, 219, 227);
const QColor Shadow(140, 150, 168);
const QColor DarkShadow(74, 85, 104);
const QColor Navy(28, 63, 117);

QImage canvas(int w, int h, const QColor &fill = Key)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

void vertical(QPainter &p, const QRect &r, const QColor &top, const QColor &bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

// Caption strip: a glossy upper half over a deeper lower half.
QImage caption(const QColor &light, const QColor &mid, const QColor &dark, const QColor &line)
{
    QImage image = canvas(8, 26);
    QPainter p(&image);
    vertical(p, QRect(0, 0, 8, 13), light, mid);
    vertical(p, QRect(0, 13, 8, 13), mid.darker(112), dark);
    p.setPen(line);
    p.drawLine(0, 0, 7, 0);
    return image;
}

// Frame: dark outline, two rows of the caption's lower colour, dark inner line.
QImage frame(const QColor &outline, const QColor &body, const QColor &inner)
{
    QImage image = canvas(12, 12, body);
    QPainter p(&image);
    p.setPen(outline);
    p.drawRect(0, 0, 11, 11);
    p.setPen(body.lighter(125));
    p.drawLine(1, 1, 10, 1);
    p.drawLine(1, 1, 1, 10);
    p.setPen(inner);
    p.drawRect(3, 3, 5, 5);
    return image;
}

// Caption button backgrounds, normal / hot / down side by side.
QImage captionButtons(const QColor &hotTop, const QColor &hotBottom, const QColor &border)
{
    const int s = 18;
    QImage image = canvas(3 * s, s);
    QPainter p(&image);
    for (int state = 1; state < 3; ++state) {
        const QRect r(state * s, 0, s, s);
        const bool down = state == 2;
        vertical(p, r.adjusted(1, 1, -1, -1), down ? hotBottom : hotTop, down ? hotTop : hotBottom);
        p.setPen(border);
        p.drawLine(r.left() + 1, r.top(), r.right() - 1, r.top());
        p.drawLine(r.left() + 1, r.bottom(), r.right() - 1, r.bottom());
        p.drawLine(r.left(), r.top() + 1, r.left(), r.bottom() - 1);
        p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom() - 1);
        p.setPen(down ? hotBottom.darker(130) : hotTop.lighter(130));
        p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
    }
    return image;
}

// Glyphs, 10x10 each: system menu, minimise, maximise, restore, roll up,
// roll down, close. Black marks on the key colour; painted in the caption's
// text colour.
QImage glyphs()
{
    const int s = 10;
    QImage image = canvas(7 * s, s);
    QPainter p(&image);
    const QColor ink(0, 0, 0);
    auto box = [&](int i, const QRect &r) { p.fillRect(r.translated(i * s, 0), ink); };
    auto frame = [&](int i, const QRect &r, int titleRows) {
        const QRect t = r.translated(i * s, 0);
        p.setPen(ink);
        p.drawRect(t.adjusted(0, 0, -1, -1));
        p.fillRect(QRect(t.left(), t.top(), t.width(), titleRows), ink);
    };
    auto triangle = [&](int i, bool up, int top) {
        for (int row = 0; row < 4; ++row) {
            const int half = up ? row : 3 - row;
            box(i, QRect(4 - half, top + row, 2 + 2 * half, 1));
        }
    };
    // System menu: a small window with a menu bar.
    frame(0, QRect(1, 1, 8, 8), 2);
    box(0, QRect(3, 5, 4, 1));
    // Minimise: a bar at the bottom.
    box(1, QRect(1, 7, 7, 2));
    // Maximise: a window.
    frame(2, QRect(0, 0, 10, 10), 2);
    // Restore: two windows.
    frame(3, QRect(3, 0, 7, 6), 2);
    p.fillRect(QRect(3 * s, 3, 7, 7), Key);
    frame(3, QRect(0, 3, 7, 7), 2);
    // Roll up and roll down: a bar with a triangle.
    box(4, QRect(1, 1, 8, 2));
    triangle(4, true, 5);
    box(5, QRect(1, 1, 8, 2));
    triangle(5, false, 5);
    // Close: a cross, two pixels thick.
    for (int k = 0; k < 8; ++k) {
        box(6, QRect(1 + k, 1 + k, 2, 1));
        box(6, QRect(7 - k, 1 + k, 2, 1));
    }
    return image;
}

// Raised panel: one-pixel bevel round a soft vertical gradient.
QImage panel()
{
    QImage image = canvas(8, 32);
    QPainter p(&image);
    vertical(p, image.rect(), QColor(236, 239, 244), QColor(203, 209, 219));
    p.setPen(Qt::white);
    p.drawLine(0, 0, 7, 0);
    p.drawLine(0, 0, 0, 31);
    p.setPen(Shadow);
    p.drawLine(1, 31, 7, 31);
    p.drawLine(7, 1, 7, 31);
    return image;
}

// Edit box: a steel outline, a faint inner shadow at the top and left.
QImage edit()
{
    QImage image = canvas(8, 8, Qt::white);
    QPainter p(&image);
    p.setPen(QColor(122, 136, 160));
    p.drawRect(0, 0, 7, 7);
    p.setPen(QColor(221, 227, 234));
    p.drawLine(1, 1, 6, 1);
    p.drawLine(1, 1, 1, 6);
    return image;
}

// Push button: blue gloss, rounded by blending the corners into the panel.
QImage button(const QColor &top, const QColor &mid, const QColor &bottom, bool down)
{
    QImage image = canvas(12, 25);
    QPainter p(&image);
    vertical(p, QRect(1, 1, 10, 11), down ? mid : top, down ? bottom : mid);
    vertical(p, QRect(1, 12, 10, 12), down ? bottom : mid.darker(110), down ? mid : bottom);
    p.setPen(Navy);
    p.drawRect(0, 0, 11, 24);
    p.setPen(down ? bottom.darker(120) : top.lighter(125));
    p.drawLine(1, 1, 10, 1);
    const QColor corner(221, 225, 232);
    for (const QPoint &c : {QPoint(0, 0), QPoint(11, 0), QPoint(0, 24), QPoint(11, 24)})
        image.setPixelColor(c, corner);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-skin FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const struct
    {
        const char *name;
        QImage image;
    } images[] = {
        {"caption.bmp",
         caption(QColor(106, 150, 210), QColor(58, 104, 172), QColor(31, 76, 140), QColor(150, 186, 232))},
        {"caption_inactive.bmp",
         caption(QColor(232, 235, 240), QColor(211, 216, 224), QColor(184, 191, 203), Qt::white)},
        {"frame.bmp", frame(QColor(20, 45, 86), QColor(31, 76, 140), Navy)},
        {"frame_inactive.bmp", frame(DarkShadow, QColor(184, 191, 203), Shadow)},
        {"capbutton.bmp", captionButtons(QColor(140, 180, 232), QColor(70, 120, 192), QColor(20, 45, 86))},
        {"capclose.bmp", captionButtons(QColor(236, 128, 112), QColor(196, 52, 36), QColor(110, 20, 12))},
        {"glyphs.bmp", glyphs()},
        {"panel.bmp", panel()},
        {"edit.bmp", edit()},
        {"button.bmp", button(QColor(127, 168, 222), QColor(63, 110, 180), QColor(34, 80, 150), false)},
        {"button_hot.bmp", button(QColor(160, 196, 240), QColor(86, 136, 206), QColor(48, 100, 176), false)},
        {"button_down.bmp", button(QColor(127, 168, 222), QColor(52, 94, 160), QColor(30, 68, 128), true)},
    };
    for (const auto &entry : images) {
        const QString path = dir.filePath(QLatin1String(entry.name));
        if (!entry.image.save(path, "BMP")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
