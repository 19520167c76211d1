#include "frmvelmora.h"

#include "accessibility.h"
#include "barlegend.h"
#include "barmarks.h"
#include "businessskinform.h"
#include "categorylabels.h"
#include "chartpanner.h"
#include "chartpoints.h"
#include "chartpointsmodel.h"
#include "charttooltips.h"
#include "classdetailgestures.h"
#include "clientdataset.h"
#include "compressedstoredskin.h"
#include "databasewait.h"
#include "datasetprovider.h"
#include "decimalamount.h"
#include "memorytable.h"
#include "monthlyquery.h"
#include "pielabels.h"
#include "skindata.h"
#include "sqldataset.h"
#include "textfit.h"
#include "windowactions.h"
#include "windowparts.h"
#include "zebdbgrid.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

namespace {

QLabel *label(const QString &name, const QString &text, int left, int top, QWidget *parent)
{
    auto label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QLineEdit *editBox(const QString &name, int maxLength, const QRect &geometry, QWidget *parent)
{
    auto edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    edit->setGeometry(geometry);
    return edit;
}

// Where the system substitutes a font with a taller line, the grid's rows
// still fit (Tzebdbgrid::setRowsToFit).
QFont msSansSerif8()
{
    return WindowParts::windowFont();
}

// Puts `chart` into `view` and returns the chart it held before, which
// setChart() lets go of without deleting (a window per ShowDlg call would
// leak two charts each time otherwise).
QChart *replaceChart(QChartView *view, QChart *chart)
{
    QChart *previous = view->chart();
    view->setChart(chart);
    return previous;
}

// Restores the cursor however the Query ends.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TFormVelmora::TFormVelmora(QWidget *parent)
    : QDialog(parent)
{
    Accessibility::install();
    setupUi();
    centreOnDesktop();
    FormCreate();
    Accessibility::attach(this);
    TextFit::attach(this);
    new WindowActions(this);
    new ClassDetailGestures(this);
}

void TFormVelmora::setupUi()
{
    setObjectName(QStringLiteral("FormVelmora"));
    setWindowTitle(QStringLiteral("月營收費用分析圖"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFont(msSansSerif8());

    // The skin: the stored skin feeds the skin data, which dresses the
    // frame and the skinned controls.
    bsCompressedStoredSkin1 = new CompressedStoredSkin(this);
    bsCompressedStoredSkin1->setObjectName(QStringLiteral("bsCompressedStoredSkin1"));
    bsSkinData1 = new SkinData(this);
    bsSkinData1->setObjectName(QStringLiteral("bsSkinData1"));
    bsSkinData1->setCompressedStoredSkin(bsCompressedStoredSkin1);
    bsBusinessSkinForm1 = new BusinessSkinForm(this, bsSkinData1);
    bsBusinessSkinForm1->setObjectName(QStringLiteral("bsBusinessSkinForm1"));

    auto layout = new QVBoxLayout(bsBusinessSkinForm1->clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Input bar: fixed positions inside a 41-pixel strip.
    bsSkinPanel1 = WindowParts::raisedPanel(QStringLiteral("bsSkinPanel1"), this);
    bsSkinPanel1->setFixedHeight(41);
    bsSkinStdLabel1 = label(QStringLiteral("bsSkinStdLabel1"), QStringLiteral("查詢年度"), 24, 16, bsSkinPanel1);
    bsSkinEdit1 = editBox(QStringLiteral("bsSkinEdit1"), 4, QRect(88, 13, 65, 20), bsSkinPanel1);
    bsSkinStdLabel2 = label(QStringLiteral("bsSkinStdLabel2"), QStringLiteral("年"), 160, 16, bsSkinPanel1);
    bsSkinEdit2 = editBox(QStringLiteral("bsSkinEdit2"), 2, QRect(176, 13, 33, 20), bsSkinPanel1);
    bsSkinStdLabel3 = label(QStringLiteral("bsSkinStdLabel3"), QStringLiteral("月"), 216, 16, bsSkinPanel1);
    bsSkinButton1 = new QPushButton(QStringLiteral("查詢"), bsSkinPanel1);
    bsSkinButton1->setObjectName(QStringLiteral("bsSkinButton1"));
    bsSkinButton1->setGeometry(248, 14, 75, 25);
    // Enter in either box runs the Query.
    bsSkinButton1->setDefault(true);
    connect(bsSkinButton1, &QPushButton::clicked, this, &TFormVelmora::bsSkinButton1Click);
    layout->addWidget(bsSkinPanel1);

    // Middle: grid over pie chart on the left, bar chart on the right.
    bsSkinPanel2 = WindowParts::raisedPanel(QStringLiteral("bsSkinPanel2"), this);
    auto middle = new QHBoxLayout(bsSkinPanel2);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    layout->addWidget(bsSkinPanel2, 1);

    bsSkinPanel4 = WindowParts::raisedPanel(QStringLiteral("bsSkinPanel4"), bsSkinPanel2);
    bsSkinPanel4->setFixedWidth(288);
    auto left = new QVBoxLayout(bsSkinPanel4);
    left->setContentsMargins(1, 1, 1, 1);
    left->setSpacing(0);
    middle->addWidget(bsSkinPanel4);

    zebdbgrid1 = new Tzebdbgrid(bsSkinPanel4);
    zebdbgrid1->setObjectName(QStringLiteral("zebdbgrid1"));
    zebdbgrid1->setZebra(true);
    zebdbgrid1->setZebraColor(QColor(206, 249, 208));
    zebdbgrid1->setZebraFontColor(zebdbgrid1->palette().color(QPalette::WindowText));
    zebdbgrid1->horizontalHeader()->setFont(msSansSerif8());
    // The five account classes and the title row stay in view.
    zebdbgrid1->setRowsToFit(5);
    left->addWidget(zebdbgrid1, 1);

    Chart2 = new QChartView(bsSkinPanel4);
    Chart2->setObjectName(QStringLiteral("Chart2"));
    Chart2->setFixedHeight(269);
    left->addWidget(Chart2);

    bsSkinPanel5 = WindowParts::raisedPanel(QStringLiteral("bsSkinPanel5"), bsSkinPanel2);
    auto right = new QVBoxLayout(bsSkinPanel5);
    right->setContentsMargins(1, 1, 1, 1);
    middle->addWidget(bsSkinPanel5, 1);
    Chart1 = new QChartView(bsSkinPanel5);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    right->addWidget(Chart1);

    bsSkinPanel3 = WindowParts::raisedPanel(QStringLiteral("bsSkinPanel3"), this);
    bsSkinPanel3->setFixedHeight(30);
    layout->addWidget(bsSkinPanel3);

    // bsSkinPanel2 stays out of the skin and keeps the plain panel look.
    for (QFrame *panel : {bsSkinPanel1, bsSkinPanel3, bsSkinPanel4, bsSkinPanel5})
        bsSkinData1->attach(panel, SkinData::Part::Panel);
    for (QLabel *label : {bsSkinStdLabel1, bsSkinStdLabel2, bsSkinStdLabel3})
        bsSkinData1->attach(label, SkinData::Part::Label);
    bsSkinData1->attach(bsSkinEdit1, SkinData::Part::Edit);
    bsSkinData1->attach(bsSkinEdit2, SkinData::Part::Edit);
    bsSkinData1->attach(bsSkinButton1, SkinData::Part::Button);
    bsBusinessSkinForm1->resizeClient(QSize(791, 471));

    setTabOrder(bsSkinEdit1, bsSkinEdit2);
    setTabOrder(bsSkinEdit2, bsSkinButton1);
    bsSkinEdit1->setFocus();

    // The data chain: the client data set asks the provider, the provider
    // runs the statement on DataModPub.SQLConnection1, found by name.
    SQLDataSet1 = new SqlDataSet(this);
    SQLDataSet1->setObjectName(QStringLiteral("SQLDataSet1"));
    SQLDataSet1->setSqlConnection(QStringLiteral("DataModPub.SQLConnection1"));
    DataSetProvider1 = new DataSetProvider(this);
    DataSetProvider1->setObjectName(QStringLiteral("DataSetProvider1"));
    DataSetProvider1->setDataSet(SQLDataSet1);
    DataSetProvider1->setAllowCommandText(true);
    ClientDataSet1 = new ClientDataSet(this);
    ClientDataSet1->setObjectName(QStringLiteral("ClientDataSet1"));
    ClientDataSet1->setProvider(DataSetProvider1);
    m_monthlyQuery = std::make_unique<MonthlyQuery>(ClientDataSet1, SQLDataSet1->sqlConnection());
    m_databaseWait = new DatabaseWait(this, SQLDataSet1->sqlConnection());
    connect(m_databaseWait, &DatabaseWait::waitingChanged, zebdbgrid1, &Tzebdbgrid::setReportsHeld);

    CDS_TMP = new MemoryTable(this);
    CDS_TMP->setObjectName(QStringLiteral("CDS_TMP"));
    zebdbgrid1->setModel(CDS_TMP);
    connect(CDS_TMP, &MemoryTable::editRefused, this, &TFormVelmora::showError);

    m_chartPoints = new ChartPointsModel(this);
    setupCharts();
}

void TFormVelmora::setupCharts()
{
    // Bar chart: title, legend and axes shown; zoom by dragging. The
    // legend is one of our own, an entry per bar.
    auto barChart = new QChart;
    barChart->setTitle(QStringLiteral("TChart"));
    barChart->setBackgroundRoundness(0);
    barChart->layout()->setContentsMargins(0, 0, 0, 0);
    barChart->setBackgroundBrush(WindowParts::chartGradient());
    barChart->setPlotAreaBackgroundBrush(Qt::white);
    barChart->setPlotAreaBackgroundVisible(true);
    barChart->setLocalizeNumbers(true);
    barChart->setLocale(QLocale(QLocale::Chinese, QLocale::Taiwan));
    auto bars = new QBarSeries;
    bars->setObjectName(QStringLiteral("Series1"));
    bars->setName(QStringLiteral("Series1"));
    auto set = new QBarSet(QStringLiteral("Series1"));
    set->setColor(Qt::red);
    bars->append(set);
    barChart->addSeries(bars);
    auto categories = new QBarCategoryAxis;
    QFont axisFont = categories->labelsFont();
    axisFont.setPointSize(8);
    categories->setLabelsFont(axisFont);
    barChart->addAxis(categories, Qt::AlignBottom);
    bars->attachAxis(categories);
    auto values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%.0f"));
    barChart->addAxis(values, Qt::AlignLeft);
    bars->attachAxis(values);
    delete replaceChart(Chart1, barChart);
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setRubberBand(QChartView::RectangleRubberBand);
    new ChartPanner(Chart1);

    // Pie chart: no title, legend or axes; a slice colour each.
    auto pieChart = new QChart;
    pieChart->setBackgroundBrush(WindowParts::chartGradient());
    pieChart->legend()->hide();
    pieChart->setBackgroundRoundness(0);
    pieChart->layout()->setContentsMargins(0, 0, 0, 0);
    pieChart->setMargins(QMargins(2, 2, 2, 2));
    auto pie = new QPieSeries;
    pie->setObjectName(QStringLiteral("Series2"));
    pie->setName(QStringLiteral("Series2"));
    pie->setPieSize(0.55);
    pieChart->addSeries(pie);
    delete replaceChart(Chart2, pieChart);
    Chart2->setRenderHint(QPainter::Antialiasing);
    Chart2->setFrameShape(QFrame::Panel);
    Chart2->setFrameShadow(QFrame::Sunken);

    ChartPoints::attach(m_chartPoints, barChart, pieChart);
    // Marks, legend, category and pie labels draw what the charts above show.
    new BarMarks(m_chartPoints, barChart);
    new BarLegend(m_chartPoints, barChart, set->color());
    new CategoryLabels(m_chartPoints, barChart);
    m_pieLabels = new PieLabels(m_chartPoints, pieChart);
    ChartToolTips::attach(m_chartPoints, Chart1, Chart2);
}

void TFormVelmora::centreOnDesktop()
{
    // Placed by hand: Qt's own placement of a dialog allows for a frame of
    // the window system's, which this window does not have.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TFormVelmora::FormCreate()
{
    // Category table: code, name, amount; the index is declared only, so
    // the rows keep the order they were appended in.
    CDS_TMP->addFieldDef(QStringLiteral("ID"), MemoryTable::FieldType::String, 1);
    CDS_TMP->addFieldDef(QStringLiteral("NAME"), MemoryTable::FieldType::String, 10);
    CDS_TMP->addFieldDef(QStringLiteral("RAMT"), MemoryTable::FieldType::Decimal);
    CDS_TMP->addIndexDef(QStringLiteral("idIndex"), QStringLiteral("ID"));
    CDS_TMP->createDataSet();
    CDS_TMP->emptyDataSet();

    const struct
    {
        const char *id;
        const char *name;
    } categories[] = {
        {"4", "營業收入"}, {"5", "營業成本"}, {"6", "營業費用"}, {"7", "營業外收益"}, {"8", "營業外費用"},
    };
    for (const auto &category : categories) {
        CDS_TMP->append();
        QString error;
        if (!CDS_TMP->setFieldValue(QStringLiteral("id"), QString::fromUtf8(category.id), &error)
            || !CDS_TMP->setFieldValue(QStringLiteral("name"), QString::fromUtf8(category.name), &error)
            || !CDS_TMP->setFieldValue(QStringLiteral("ramt"), 0.0, &error)) {
            // The table refused a value: shown as any error of a creation
            // handler, which ends there; the window opens with the part of
            // the table built so far.
            showError(error);
            return;
        }
        CDS_TMP->post();
    }
    // The keyboard's first visit to the grid starts at the top.
    CDS_TMP->first();

    zebdbgrid1->setColumnTitle(0, QStringLiteral("類號"));
    zebdbgrid1->setColumnTitle(1, QStringLiteral("類別"));
    zebdbgrid1->setColumnTitle(2, QStringLiteral("金額"));
    zebdbgrid1->resizeColumnToContents(0);
    zebdbgrid1->resizeColumnToContents(1);
    zebdbgrid1->setColumnWidth(2, 100);
}

TFormVelmora::~TFormVelmora()
{
    // The grid's editor may still write its cell as the widgets go; what
    // listens to the table (the detail gestures, the readers' glue) reads
    // members of this window, which is gone by then.
    CDS_TMP->blockSignals(true);
}

QString TFormVelmora::periodText(const QString &year, const QString &month)
{
    // The year loses spaces and control characters at both ends.
    int begin = 0;
    int end = year.size();
    while (begin < end && year.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && year.at(end - 1).unicode() <= ' ')
        --end;
    return year.mid(begin, end - begin) + QLatin1Char('/') + month;
}

QString TFormVelmora::lastQueryPeriod() const
{
    return m_chartPoints->lastQueryPeriod();
}

void TFormVelmora::bsSkinButton1Click()
{
    QString error;
    {
        WaitCursor wait;
        // Both series start empty.
        m_chartPoints->clear();
        // The Query walks the table, and the grid follows its cursor; the
        // row the user is on is put back afterwards.
        const int userRow = CDS_TMP->recNo();

        // The rows as they stand, and the period from the two boxes.
        QVector<MonthlyCategory> categories;
        for (CDS_TMP->first(); !CDS_TMP->eof(); CDS_TMP->next())
            categories.append({CDS_TMP->fieldText(0), CDS_TMP->fieldText(1)});
        const QString period = periodText(bsSkinEdit1->text(), bsSkinEdit2->text());
        // On the connection's thread; the window stays live, Escape cancels.
        const std::optional<MonthlyQuery::Result> sums = m_databaseWait->run(
            [=] { return m_monthlyQuery->run(period, categories); });
        MonthlyQuery::Result result;
        if (sums)
            result = *sums;
        else
            result.error = m_databaseWait->message();

        // Every row the Query reached gets its amount, digit for digit as
        // the server summed it, and its points in both charts, in table
        // order. The rows a failed Query did not reach lose theirs: an
        // amount of the period before would read as this period's.
        CDS_TMP->first();
        for (int row = 0; !CDS_TMP->eof(); ++row) {
            const bool reached = row < result.sums.size();
            const DecimalAmount amount = reached ? DecimalAmount::fromSumText(result.sums.at(row)) : DecimalAmount();
            CDS_TMP->edit();
            CDS_TMP->setFieldValue(QStringLiteral("ramt"), amount.isNull() ? QVariant() : amount.toVariant());
            CDS_TMP->post();
            if (reached)
                m_chartPoints->append({CDS_TMP->fieldText(0) + CDS_TMP->fieldText(1), amount.toDouble()});
            CDS_TMP->next();
        }
        // The amounts on screen are this period's, whether or not all
        // rows were reached.
        m_chartPoints->setLastQueryPeriod(period);
        error = result.error;
        m_lastQueryFoundEntries = result.succeeded()
                               && std::any_of(result.sums.cbegin(), result.sums.cend(),
                                              [](const QString &sum) { return !sum.isNull(); });
        if (userRow >= 0 && userRow < CDS_TMP->rowCount())
            CDS_TMP->moveTo(userRow);
    }
    // Shown once the wait cursor is gone; not when the window was closed
    // during the Query.
    if (!error.isEmpty() && isVisible())
        showError(error);
    emit queryFinished(error);
}

void TFormVelmora::showError(const QString &message)
{
    QMessageBox::critical(this, windowTitle(), message);
}
