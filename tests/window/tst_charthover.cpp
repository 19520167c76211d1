#include "chartpointsmodel.h"
#include "frmvelmora.h"

#include <QCursor>
#include <QGuiApplication>
#include <QToolTip>
#include <QtCharts/QBarSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtMath>
#include <QtTest>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

// The amount on hover, with the pointer of a real display: the pointer is
// warped, the window system sends the motion, and Qt handles it as it
// handles a user's, tooltip timers and all.
class TestChartHover : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tipShowsTheAmount_data();
    void tipShowsTheAmount();

private:
    QPoint barCentre(int index) const;
    QPoint sliceMiddle(int index) const;
    void movePointerTo(const QPoint &global);

    std::unique_ptr<TFormVelmora> m_form;
};

void TestChartHover::initTestCase()
{
    // A real pointer: X's (Xvfb), or Windows' (under Wine, on Xvfb too).
    const QString platform = QGuiApplication::platformName();
    QVERIFY2(platform == QLatin1String("xcb") || platform == QLatin1String("windows"), qPrintable(platform));
}

void TestChartHover::init()
{
    m_form = std::make_unique<TFormVelmora>();
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    ChartPointsModel *points = m_form->chartPoints();
    points->append({QStringLiteral("4營業收入"), 1449607.39});
    points->append({QStringLiteral("5營業成本"), 840694.38});
    points->append({QStringLiteral("6營業費用"), -334948.78});
    points->append({QStringLiteral("7營業外收益"), 521812.78});
    points->append({QStringLiteral("8營業外費用"), 209865.37});
    QTest::qWait(100);
    // From a corner of the screen, away from both charts.
    movePointerTo(QPoint(0, 0));
}

void TestChartHover::cleanup()
{
    QToolTip::hideText();
    m_form.reset();
}

QPoint TestChartHover::barCentre(int index) const
{
    QChart *chart = m_form->Chart1->chart();
    const double amount = m_form->chartPoints()->at(index).amount;
    const QPointF inChart = chart->mapToPosition(QPointF(index, amount / 2), chart->series().value(0));
    const QPoint inView = m_form->Chart1->mapFromScene(chart->mapToScene(inChart));
    return m_form->Chart1->viewport()->mapToGlobal(inView);
}

QPoint TestChartHover::sliceMiddle(int index) const
{
    QChart *chart = m_form->Chart2->chart();
    auto pie = qobject_cast<QPieSeries *>(chart->series().value(0));
    const QPieSlice *slice = pie->slices().at(index);
    const QRectF plot = chart->plotArea();
    const qreal radius = pie->pieSize() * qMin(plot.width(), plot.height()) / 2;
    // Angles run clockwise from twelve o'clock.
    const qreal angle = qDegreesToRadians(slice->startAngle() + slice->angleSpan() / 2);
    const QPointF centre(plot.left() + plot.width() * pie->horizontalPosition(),
                         plot.top() + plot.height() * pie->verticalPosition());
    const QPointF inChart = centre + QPointF(qSin(angle), -qCos(angle)) * radius * 0.6;
    const QPoint inView = m_form->Chart2->mapFromScene(chart->mapToScene(inChart));
    return m_form->Chart2->viewport()->mapToGlobal(inView);
}

// In steps, as a hand moves it, so that the items under it see it enter.
void TestChartHover::movePointerTo(const QPoint &global)
{
    const QPoint from = QCursor::pos();
    for (int step = 1; step <= 5; ++step) {
        QCursor::setPos(from + (global - from) * step / 5);
        QTest::qWait(20);
    }
    QTRY_COMPARE(QCursor::pos(), global);
}

void TestChartHover::tipShowsTheAmount_data()
{
    QTest::addColumn<bool>("onPie");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("bar 4") << false << 0 << QStringLiteral("4營業收入: 1,449,607.39");
    QTest::newRow("negative bar 6") << false << 2 << QStringLiteral("6營業費用: -334,948.78");
    QTest::newRow("bar 8") << false << 4 << QStringLiteral("8營業外費用: 209,865.37");
    // Shares of the sizes drawn: 1449607.39 + 840694.38 + 334948.78 + 521812.78 + 209865.37.
    QTest::newRow("slice 4") << true << 0 << QStringLiteral("4營業收入: 1,449,607.39 (43.2%)");
    QTest::newRow("slice 7") << true << 3 << QStringLiteral("7營業外收益: 521,812.78 (15.5%)");
}

void TestChartHover::tipShowsTheAmount()
{
    QFETCH(bool, onPie);
    QFETCH(int, index);
    QFETCH(QString, text);
    auto tipSays = [&text] { return QToolTip::isVisible() && QToolTip::text().contains(text.toHtmlEscaped()); };

    movePointerTo(onPie ? sliceMiddle(index) : barCentre(index));
    QTRY_VERIFY2_WITH_TIMEOUT(tipSays(), qPrintable(QToolTip::text()), 3000);
    // Still there once Qt's own tooltip time has come (0.7 s of rest), which
    // asks the chart for a tooltip of its own.
    QTest::qWait(1500);
    QVERIFY2(
        tipSays(),
        qPrintable(QStringLiteral("after 1.5 s: visible %1, '%2'").arg(QToolTip::isVisible()).arg(QToolTip::text())));

    // Off the charts, it goes.
    movePointerTo(QPoint(0, 0));
    QTRY_VERIFY(!QToolTip::isVisible());
}

QTEST_MAIN(TestChartHover)
#include "tst_charthover.moc"
