/*
 * Checks how a skin is stored, read and put on controls: the built-in folder is compressed and
 * complete, a whole skin loads without a warning, a damaged one leaves a control with its plain
 * look, and panels, edits, buttons and labels get the expected fonts. The damage and font tests
 * are table-driven, with rows from their _data slots. Both alter a copy of the skin in a folder of
 * its own, point a CompressedStoredSkin at it, and read the outcome through SkinData and an
 * attached widget.
 */
#include "compressedstoredskin.h"
#include "profilefile.h"
#include "skindata.h"
#include "skintesting.h"

#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResource>
#include <QSet>
#include <QtTest>

// Lets addColumn() and QFETCH carry a Part in a QVariant; it has to stand at file scope, before
// fonts_data() uses the type.
Q_DECLARE_METATYPE(SkinData::Part)

class TestSkinData : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots by name and runs them in this order; a slot ending in _data fills
    // the table of the test it is named after and is not a test itself.
    void storedCompressed();
    void builtInSkinReads();
    void damagedSkin_data();
    void damagedSkin();
    void fonts_data();
    void fonts();
};

void TestSkinData::storedCompressed()
{
    CompressedStoredSkin stored;
    const QDir folder(CompressedStoredSkin::builtInFolder());
    const QStringList files = folder.entryList(QDir::Files);
    QVERIFY(files.contains(QStringLiteral("SKIN.INI")));

    // Every file is a zlib stream (rcc's form is qCompress's: length, then
    // the stream) that inflates to what Qt serves for the path.
    for (const QString &name : files) {
        QResource resource(folder.filePath(name));
        QVERIFY2(resource.isValid(), qPrintable(name));
        QCOMPARE(resource.compressionAlgorithm(), QResource::ZlibCompression);
        QVERIFY2(resource.size() < resource.uncompressedSize(), qPrintable(name));
        const QByteArray raw(reinterpret_cast<const char *>(resource.data()), int(resource.size()));
        const QByteArray inflated = qUncompress(raw);
        // A stream that fails to inflate gives an empty array, which the size check reports before
        // the contents are compared.
        QCOMPARE(inflated.size(), int(resource.uncompressedSize()));
        QCOMPARE(inflated, resource.uncompressedData());
    }

    // It holds SKIN.INI and exactly the images SKIN.INI names, each decoding.
    ProfileFile ini;
    QVERIFY(ini.load(folder.filePath(QStringLiteral("SKIN.INI"))));
    // A set, because two sections may name the same image. SKIN.INI is put in by hand, as the loop
    // below collects only images.
    QSet<QString> named{QStringLiteral("SKIN.INI")};
    for (const char *section : {"Frame", "Caption", "CaptionButtons", "Panel", "Edit", "Button", "Label"}) {
        for (const auto &entry : ini.section(QLatin1String(section))) {
            if (entry.first.endsWith(QLatin1String("Image")) || entry.first == QLatin1String("Glyphs"))
                named << entry.second;
        }
    }
    // Equality works both ways: an image named but not stored fails, and so does a stored file
    // that no section names.
    QCOMPARE(named, QSet<QString>(files.begin(), files.end()));
    for (const QString &name : files) {
        if (name == QLatin1String("SKIN.INI"))
            continue;
        QImage image;
        // Decoded from the bytes without a format hint, so Qt goes by the content and not by the
        // file's suffix.
        QVERIFY2(image.loadFromData(QResource(folder.filePath(name)).uncompressedData()), qPrintable(name));
        QVERIFY(image.width() > 0 && image.height() > 0);
    }
}

void TestSkinData::builtInSkinReads()
{
    // Created before the skin is loaded, so that it records what loading reports.
    SkinWarnings warnings;
    CompressedStoredSkin stored;
    SkinData skin;
    skin.setCompressedStoredSkin(&stored);
    QVERIFY2(skin.isValid(), qPrintable(skin.error()));
    QCOMPARE(warnings.messages(), QStringList());
    // The skin file spells the key ButtonText, so this also checks that colours are looked up
    // without regard to case.
    QCOMPARE(skin.color(QStringLiteral("buttontext")), QColor(255, 255, 255));
    QCOMPARE(skin.margins(QStringLiteral("Frame")), QMargins(4, 4, 4, 4));
    // The key colour is see-through.
    const QImage glyphs = skin.pixmap(QStringLiteral("CaptionButtons"), QStringLiteral("Glyphs")).toImage();
    QCOMPARE(glyphs.size(), QSize(70, 10));
    QCOMPARE(qAlpha(glyphs.pixel(0, 0)), 0);
    // Pixel (11, 8) has to stay opaque: together with (0, 0) it shows that the key colour is cut
    // out and not the whole strip.
    QCOMPARE(qAlpha(glyphs.pixel(10 + 1, 8)), 255);
}

// Each row damages one file of the skin: it gets content in place of its own, or is deleted when
// remove is true. The error column is a text that the skin's message must contain.
void TestSkinData::damagedSkin_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("error");

    SkinCopy skin;
    const QByteArray ini = skin.read(QStringLiteral("SKIN.INI"));
    QByteArray withoutCaption = ini;
    // The closing bracket belongs to the search, so [CaptionButtons] keeps its name and only
    // [Caption] goes missing.
    withoutCaption.replace("[Caption]", "[Title]");
    QByteArray badColour = ini;
    badColour.replace("ButtonText=255,255,255", "ButtonText=white");
    QByteArray noImage = ini;
    // Renaming the key leaves [Edit] in place but without its Image, while edit.bmp itself stays
    // in the folder.
    noImage.replace("Image=edit.bmp", "Picture=edit.bmp");
    const QByteArray panel = skin.read(QStringLiteral("panel.bmp"));

    QTest::newRow("SKIN.INI missing") << "SKIN.INI" << QByteArray() << true << "SKIN.INI";
    QTest::newRow("SKIN.INI empty") << "SKIN.INI" << QByteArray() << false << "[Colors]";
    QTest::newRow("section missing") << "SKIN.INI" << withoutCaption << false << "[Caption]";
    QTest::newRow("colour not red,green,blue") << "SKIN.INI" << badColour << false << "ButtonText";
    QTest::newRow("part without image") << "SKIN.INI" << noImage << false << "[Edit]";
    QTest::newRow("image missing") << "panel.bmp" << QByteArray() << true << "panel.bmp";
    // 40 bytes end inside the headers of a usual BMP, 14 bytes of file header plus 40 of image
    // header, so no pixel is left.
    QTest::newRow("image truncated") << "panel.bmp" << panel.left(40) << false << "panel.bmp";
    QTest::newRow("image garbage") << "glyphs.bmp" << QByteArray(600, '\x5a') << false << "glyphs.bmp";
}

// Starts from a control that already wears a good skin, switches to the damaged copy and back
// again, and so checks both the fall to the plain look and the recovery for each row.
void TestSkinData::damagedSkin()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, remove);
    QFETCH(QString, error);

    SkinCopy copy;
    if (remove) {
        QVERIFY(copy.remove(file));
        QVERIFY(!QFile::exists(QDir(copy.folder()).filePath(file)));
    } else {
        QVERIFY(copy.write(file, content));
    }

    CompressedStoredSkin stored;
    SkinData skin;
    skin.setCompressedStoredSkin(&stored);
    QLineEdit edit;
    edit.setObjectName(QStringLiteral("edit"));
    skin.attach(&edit, SkinData::Part::Edit);
    // The look has to be there first, or the empty style sheet expected further down would prove
    // nothing.
    QVERIFY(!edit.styleSheet().isEmpty());

    // Both watchers start only now, so that loading the first, good skin is not counted.
    SkinWarnings warnings;
    QSignalSpy changed(&skin, &SkinData::changed);
    stored.setFolder(copy.folder());
    // Counted without running the event loop: setFolder() has to reload and signal before it
    // returns, and once only.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!skin.isValid());
    QVERIFY2(skin.error().contains(error), qPrintable(skin.error()));
    QCOMPARE(warnings.messages().size(), 1);
    QVERIFY(warnings.messages().first().contains(skin.error()));
    // Nothing of it is left to draw with: the control has the plain look.
    QVERIFY(!skin.color(QStringLiteral("ButtonFace")).isValid());
    QVERIFY(skin.pixmap(QStringLiteral("Panel")).isNull());
    QCOMPARE(edit.styleSheet(), QString());
    QCOMPARE(fontText(edit.font()), fontText(SkinData::defaultFont(SkinData::Part::Edit)));

    // A good skin again brings the look back, without a word.
    stored.setFolder(CompressedStoredSkin::builtInFolder());
    QVERIFY(skin.isValid());
    QVERIFY(!edit.styleSheet().isEmpty());
    QCOMPARE(warnings.messages().size(), 1);
}

void TestSkinData::fonts_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<SkinData::Part>("part");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    // QFont reports -1 for the size unit it was not set in, so a row gives one real size and one
    // -1: 14 pixels for a panel, 8 points for a label.
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");

    QTest::newRow("panel, none in skin") << QByteArray() << SkinData::Part::Panel << "Arial" << 14 << -1 << false;
    QTest::newRow("edit, none in skin") << QByteArray() << SkinData::Part::Edit << "Arial" << 14 << -1 << false;
    QTest::newRow("button, none in skin") << QByteArray() << SkinData::Part::Button << "Arial" << 14 << -1 << false;
    QTest::newRow("label, none in skin") << QByteArray() << SkinData::Part::Label << "MS Sans Serif" << -1 << 8
                                         << false;
    // Goes at the end of SKIN.INI; the leading line break keeps the section header on a line of
    // its own even if the file's last line is not ended.
    const QByteArray buttonFont = "\n[Button]\nFontName=Courier New\nFontHeight=18\nFontStyle=Bold\n";
    QTest::newRow("button, skin's font") << buttonFont << SkinData::Part::Button << "Courier New" << 18 << -1 << true;
    QTest::newRow("edit beside a skinned button font")
        << buttonFont << SkinData::Part::Edit << "Arial" << 14 << -1 << false;
}

void TestSkinData::fonts()
{
    QFETCH(QByteArray, extra);
    QFETCH(SkinData::Part, part);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);

    SkinCopy copy;
    QVERIFY(copy.write(QStringLiteral("SKIN.INI"), copy.read(QStringLiteral("SKIN.INI")) + extra));
    CompressedStoredSkin stored;
    stored.setFolder(copy.folder());
    SkinData skin;
    skin.setCompressedStoredSkin(&stored);
    QVERIFY2(skin.isValid(), qPrintable(skin.error()));

    std::unique_ptr<QWidget> control;
    switch (part) {
    case SkinData::Part::Panel:
        control = std::make_unique<QFrame>();
        break;
    case SkinData::Part::Label:
        control = std::make_unique<QLabel>(QStringLiteral("查詢年度"));
        break;
    case SkinData::Part::Edit:
        control = std::make_unique<QLineEdit>();
        break;
    case SkinData::Part::Button:
        control = std::make_unique<QPushButton>(QStringLiteral("查詢"));
        break;
    }
    control->setObjectName(QStringLiteral("control"));
    skin.attach(control.get(), part);
    // A panel keeps its font to itself, so that the grid and charts inside
    // it keep theirs; the other controls show it.
    const QFont font = skin.font(part);
    // For a panel the widget must still have the application's default font, which QFont() gives;
    // the skin's own font for the part is checked below all the same.
    QCOMPARE(fontText(control->font()), fontText(part == SkinData::Part::Panel ? QFont() : font));
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.pointSize(), pointSize);
    QCOMPARE(font.bold(), bold);
}

// Makes the QApplication that the widgets need. The moc output is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSkinData)
#include "tst_skindata.moc"
