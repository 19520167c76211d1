#include "classdetailwindow.h"

#include "accessibility.h"
#include "accountbreakdownmodel.h"
#include "businessskinform.h"
#include "chartactions.h"
#include "chartpoints.h"
#include "chartpointsmodel.h"
#include "charttooltips.h"
#include "compressedstoredskin.h"
#include "gridclipboard.h"
#include "reportprinter.h"
#include "skindata.h"
#include "windowactions.h"
#include "windowparts.h"
#include "zebdbgrid.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QFrame>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QValueAxis>

ClassDetailWindow::ClassDetailWindow(const QString &code, const QString &name, const QString &period,
                                     const AccountBreakdown::Result &accounts,
                                     const QVector<TwelveMonths::Month> &months, QWidget *parent)
    : QDialog(parent)
    , m_period(period)
{
    setObjectName(QStringLiteral("ClassDetailWindow"));
    setWindowTitle(QStringLiteral("%1%2 明細").arg(code, name));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFont(WindowParts::windowFont());

    // The main window's skin, frame and panels.
    m_storedSkin = new CompressedStoredSkin(this);
    m_skinData = new SkinData(this);
    m_skinData->setCompressedStoredSkin(m_storedSkin);
    m_skinForm = new BusinessSkinForm(this, m_skinData);
    auto layout = new QVBoxLayout(m_skinForm->clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto top = WindowParts::raisedPanel(QStringLiteral("headingPanel"), this);
    top->setAccessibleName(QStringLiteral("類別與期間"));
    auto topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(24, 8, 24, 8);
    m_periodLabel = new QLabel(QStringLiteral("類別 %1%2　查詢期間 %3").arg(code, name, period), top);
    m_periodLabel->setObjectName(QStringLiteral("periodLabel"));
    topLayout->addWidget(m_periodLabel);
    topLayout->addStretch(1);
    layout->addWidget(top);

    auto middle = WindowParts::raisedPanel(QStringLiteral("bodyPanel"), this);
    middle->setAccessibleName(QStringLiteral("科目明細與近十二個月"));
    auto middleLayout = new QHBoxLayout(middle);
    middleLayout->setContentsMargins(1, 1, 1, 1);
    middleLayout->setSpacing(0);
    layout->addWidget(middle, 1);

    // The accounts in the main window's grid, striped as it is, read only:
    // its keys, what readers hear of its cells, its rows' height.
    m_model = new AccountBreakdownModel(accounts, this);
    m_table = new Tzebdbgrid(middle);
    m_table->setObjectName(QStringLiteral("accountTable"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setZebra(true);
    m_table->setZebraColor(QColor(206, 249, 208));
    m_table->verticalHeader()->hide();
    m_table->resizeColumnsToContents();
    m_table->setAccessibleName(QStringLiteral("各科目金額"));
    // One arg() call, so that a "%" typed into a name stays as it is.
    m_table->setAccessibleDescription(
        QStringLiteral("%1%2 %3：%4 個科目，合計 %5")
            .arg(code, name, period, QString::number(accounts.accounts.size()),
                 m_model->index(m_model->rowCount() - 1, AccountBreakdownModel::AmountColumn).data().toString()));
    // The first account, the largest, is where the keyboard starts.
    m_table->setCurrentIndex(m_model->index(0, 0));
    middleLayout->addWidget(m_table);

    m_chart = new QChartView(middle);
    m_chart->setObjectName(QStringLiteral("monthsChart"));
    m_chart->setFocusPolicy(Qt::StrongFocus);
    middleLayout->addWidget(m_chart, 1);
    setupChart(months);

    for (QFrame *panel : {top, middle})
        m_skinData->attach(panel, SkinData::Part::Panel);
    m_skinData->attach(m_periodLabel, SkinData::Part::Label);
    fitToRows(top);

    setupActions();
    m_table->setFocus();
}

QTableView *ClassDetailWindow::accountTable() const
{
    return m_table;
}

void ClassDetailWindow::fitToRows(QWidget *heading)
{
    // The table as wide as its columns; the chart takes the rest. The
    // window is as tall as the rows need, at least as tall as the chart
    // needs to show twelve upright periods, and no taller than most of the
    // screen, beyond which the rows scroll.
    const int frame = 2 * m_table->frameWidth();
    const int rows = m_table->verticalHeader()->length() + m_table->horizontalHeader()->sizeHint().height() + frame;
    const QScreen *screen = this->screen();
    const int limit = screen ? screen->availableGeometry().height() * 3 / 4 : 600;
    const int body = qBound(300, rows + 2, qMax(300, limit - heading->sizeHint().height()));
    int tableWidth = m_table->horizontalHeader()->length() + frame;
    if (rows + 2 > body)
        tableWidth += m_table->verticalScrollBar()->sizeHint().width();
    m_table->setFixedWidth(tableWidth);
    m_skinForm->resizeClient(QSize(tableWidth + 440, heading->sizeHint().height() + body));
}

void ClassDetailWindow::setupChart(const QVector<TwelveMonths::Month> &months)
{
    auto chart = new QChart;
    chart->setTitle(QStringLiteral("近十二個月"));
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundBrush(WindowParts::chartGradient());
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Chinese, QLocale::Taiwan));
    auto bars = new QBarSeries;
    auto set = new QBarSet(windowTitle());
    set->setColor(Qt::red);
    bars->append(set);
    chart->addSeries(bars);
    auto periods = new QBarCategoryAxis;
    QFont axisFont = periods->labelsFont();
    axisFont.setPointSize(8);
    periods->setLabelsFont(axisFont);
    // Twelve periods do not fit side by side in a small window; upright,
    // the first and the last are not dropped at the chart's edges.
    periods->setLabelsAngle(-90);
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
    periods->setTruncateLabels(false);
#endif
    chart->addAxis(periods, Qt::AlignBottom);
    bars->attachAxis(periods);
    auto values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(values, Qt::AlignLeft);
    bars->attachAxis(values);

    // The view owned a chart of its own, which setChart() would not free.
    QChart *previous = m_chart->chart();
    m_chart->setChart(chart);
    delete previous;
    m_chart->setRenderHint(QPainter::Antialiasing);

    auto points = new ChartPointsModel(this);
    ChartPoints::attach(points, chart, nullptr);
    for (const TwelveMonths::Month &month : months) {
        // A month whose sum overflows its type has no bar; its label says
        // why, and the other months are drawn as they are.
        if (month.overflowed)
            points->append({QStringLiteral("%1 溢位").arg(month.period), 0.0});
        else
            points->append({month.period, month.amount});
    }

    ChartToolTips::attachBars(points, m_chart);
    m_chart->setAccessibleName(chart->title());
    m_chart->setAccessibleDescription(Accessibility::chartDescription(points));
}

void ClassDetailWindow::setupActions()
{
    m_copyTable = WindowActions::newAction(QStringLiteral("複製"), QKeySequence::Copy, Qt::WidgetShortcut, m_table);
    connect(m_copyTable, &QAction::triggered, this, [this] { GridClipboard::copy(m_table); });
    m_copyChart = WindowActions::newAction(QStringLiteral("複製圖表為圖片"), QKeySequence::Copy, Qt::WidgetShortcut,
                                           m_chart);
    connect(m_copyChart, &QAction::triggered, this, [this] { ChartActions::copyImage(m_chart); });
    m_print = WindowActions::newAction(QStringLiteral("列印..."), QKeySequence::Print, Qt::WindowShortcut, this);
    connect(m_print, &QAction::triggered, this, &ClassDetailWindow::print);

    for (QAbstractScrollArea *area :
         {static_cast<QAbstractScrollArea *>(m_table), static_cast<QAbstractScrollArea *>(m_chart)}) {
        QAction *copy = area == m_table ? m_copyTable : m_copyChart;
        area->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(area, &QWidget::customContextMenuRequested, this,
                [this, area, copy](const QPoint &pos) { showMenu(area, pos, copy); });
    }
}

void ClassDetailWindow::showMenu(QWidget *widget, const QPoint &pos, QAction *copy)
{
    QMenu menu(widget);
    menu.addAction(copy);
    menu.addAction(m_print);
    auto area = qobject_cast<QAbstractScrollArea *>(widget);
    menu.exec((area ? area->viewport() : widget)->mapToGlobal(pos));
}

QString ClassDetailWindow::reportSubtitle() const
{
    return QStringLiteral("查詢期間 %1").arg(m_period);
}

void ClassDetailWindow::print()
{
    // The table on the left, the twelve months on the right.
    ReportPrinter printer(m_table, m_chart, nullptr);
    printer.setHeading(windowTitle(), reportSubtitle());
    printer.preview(this);
}
