#pragma once

#include "accountbreakdown.h"
#include "twelvemonths.h"

#include <QDialog>
#include <QtCharts/QChartView>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

class AccountBreakdownModel;
class BusinessSkinForm;
class CompressedStoredSkin;
class QAction;
class QLabel;
class QTableView;
class SkinData;
class Tzebdbgrid;

// What lies behind one class's total in the queried month: its accounts,
// largest first, with their shares and the total, beside the class's
// totals for the twelve months that end with it. It shows what it is given
// and reads nothing itself; it copies and prints like the main window.
class ClassDetailWindow : public QDialog
{
    Q_OBJECT
public:
    ClassDetailWindow(const QString &code, const QString &name, const QString &period,
                      const AccountBreakdown::Result &accounts, const QVector<TwelveMonths::Month> &months,
                      QWidget *parent = nullptr);

    QTableView *accountTable() const;
    AccountBreakdownModel *accountModel() const { return m_model; }
    QChartView *monthsChart() const { return m_chart; }
    QLabel *periodLabel() const { return m_periodLabel; }
    QAction *printAction() const { return m_print; }

    QString reportSubtitle() const;

public slots:
    void print();

private:
    void setupChart(const QVector<TwelveMonths::Month> &months);
    // The window as large as the accounts need, within the screen.
    void fitToRows(QWidget *heading);
    void setupActions();
    void showMenu(QWidget *widget, const QPoint &pos, QAction *copy);

    QString m_period;
    CompressedStoredSkin *m_storedSkin = nullptr;
    SkinData *m_skinData = nullptr;
    BusinessSkinForm *m_skinForm = nullptr;
    QLabel *m_periodLabel = nullptr;
    Tzebdbgrid *m_table = nullptr;
    AccountBreakdownModel *m_model = nullptr;
    QChartView *m_chart = nullptr;
    QAction *m_copyTable = nullptr;
    QAction *m_copyChart = nullptr;
    QAction *m_print = nullptr;
};
