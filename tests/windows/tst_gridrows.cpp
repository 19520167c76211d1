#include "frmvelmora.h"
#include "zebdbgrid.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

// The grid's title row and its five category rows fit without a scroll bar,
// with the fonts the system has (run under Wine with and without Windows'
// font names mapped to Debian's fonts).
class TestGridRows : public QObject
{
    Q_OBJECT
private slots:
    void allRowsVisibleAtOpen();
};

void TestGridRows::allRowsVisibleAtOpen()
{
    TFormVelmora form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Tzebdbgrid *grid = form.zebdbgrid1;
    const QRect viewport = grid->viewport()->rect();
    qInfo("grid font: %s, %d px rows, viewport %dx%d", qPrintable(QFontInfo(grid->font()).family()), grid->rowHeight(0),
          viewport.width(), viewport.height());

    QCOMPARE(grid->model()->rowCount(), 5);
    QVERIFY(grid->horizontalHeader()->isVisible());
    QVERIFY(grid->horizontalHeader()->height() > 0);
    QVERIFY2(!grid->verticalScrollBar()->isVisible(), "the grid shows a vertical scroll bar");
    for (int row = 0; row < 5; ++row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QVERIFY2(viewport.contains(cell),
                 qPrintable(QStringLiteral("row %1 at y %2..%3 is outside the viewport (height %4)")
                                .arg(row + 1)
                                .arg(cell.top())
                                .arg(cell.bottom())
                                .arg(viewport.height())));
    }
}

QTEST_MAIN(TestGridRows)
#include "tst_gridrows.moc"
