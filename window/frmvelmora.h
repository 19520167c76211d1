#pragma once

#include <QDialog>
#include <QtCharts/QChartView>

#include <memory>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

class BusinessSkinForm;
class CompressedStoredSkin;
class SkinData;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class ChartPointsModel;
class ClientDataSet;
class DatabaseWait;
class DataSetProvider;
class MemoryTable;
class MonthlyQuery;
class PieLabels;
class SqlDataSet;
class Tzebdbgrid;

// The monthly revenue and expense analysis window: a year and a month in,
// five account classes' totals out, in a grid, a bar chart and a pie chart.
class TFormVelmora : public QDialog
{
    Q_OBJECT
public:
    explicit TFormVelmora(QWidget *parent = nullptr);
    ~TFormVelmora() override;

    // Components, by the names the window is known by.
    QFrame *bsSkinPanel1 = nullptr;
    QLabel *bsSkinStdLabel1 = nullptr;
    QLineEdit *bsSkinEdit1 = nullptr;
    QLabel *bsSkinStdLabel2 = nullptr;
    QLineEdit *bsSkinEdit2 = nullptr;
    QLabel *bsSkinStdLabel3 = nullptr;
    QPushButton *bsSkinButton1 = nullptr;
    QFrame *bsSkinPanel2 = nullptr;
    QFrame *bsSkinPanel4 = nullptr;
    Tzebdbgrid *zebdbgrid1 = nullptr;
    QChartView *Chart2 = nullptr;
    QFrame *bsSkinPanel5 = nullptr;
    QChartView *Chart1 = nullptr;
    QFrame *bsSkinPanel3 = nullptr;

    BusinessSkinForm *bsBusinessSkinForm1 = nullptr;
    SkinData *bsSkinData1 = nullptr;
    CompressedStoredSkin *bsCompressedStoredSkin1 = nullptr;

    SqlDataSet *SQLDataSet1 = nullptr;
    DataSetProvider *DataSetProvider1 = nullptr;
    ClientDataSet *ClientDataSet1 = nullptr;
    MemoryTable *CDS_TMP = nullptr;

    // The period that a Query compares with the first seven characters of
    // ACC_DATE: the trimmed year, "/", the month exactly as typed.
    static QString periodText(const QString &year, const QString &month);

    // The points both charts show, and the period of the last Query, whose
    // amounts the rows show (null before the first Query).
    ChartPointsModel *chartPoints() const { return m_chartPoints; }
    QString lastQueryPeriod() const;
    // Whether the last Query found any entry in its month; false after one
    // that failed.
    bool lastQueryFoundEntries() const { return m_lastQueryFoundEntries; }
    // The pie's labels, which also say when a month has no entries.
    PieLabels *pieLabels() const { return m_pieLabels; }
    // The Query the button runs.
    MonthlyQuery *monthlyQuery() const { return m_monthlyQuery.get(); }
    // Where the window waits for its database work.
    DatabaseWait *databaseWait() const { return m_databaseWait; }

signals:
    // A Query is over, with its error message or none; after the message
    // box, when one was shown.
    void queryFinished(const QString &error);

public slots:
    void FormCreate();
    void bsSkinButton1Click();

private:
    void setupUi();
    void centreOnDesktop();
    void setupCharts();
    void showError(const QString &message);

    ChartPointsModel *m_chartPoints = nullptr;
    std::unique_ptr<MonthlyQuery> m_monthlyQuery;
    DatabaseWait *m_databaseWait = nullptr;
    PieLabels *m_pieLabels = nullptr;
    bool m_lastQueryFoundEntries = false;
};
