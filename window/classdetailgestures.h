#pragma once

#include <QObject>
#include <QString>

#include <memory>

class ClassDetailQuery;
class QAction;
class TFormVelmora;

// The ways from a class's total in the main window to its detail window:
// the grid's menu entry and its key (Ctrl+Enter, which neither the grid
// nor Qt's table view uses), a double click on a bar or a slice, and Enter
// on a focused chart, which offers the chart's points to choose from.
// Each opens the class of a category row for the period of the last
// Query, and only for a row whose amount that Query gave: a row a failed
// Query did not reach has none, and nothing to open.
class ClassDetailGestures : public QObject
{
    Q_OBJECT
public:
    explicit ClassDetailGestures(TFormVelmora *form);
    ~ClassDetailGestures() override;

    QAction *gridAction() const { return m_gridAction; }

    // The category row that point `index` of a chart was drawn for: the
    // row at the same place when it still has the point's label, else the
    // first row that has it; -1 when no row has it any more.
    int rowForPoint(int index, const QString &label) const;
    // Whether the row shows an amount of the last Query's period.
    bool hasPeriodAmount(int row) const;

public slots:
    // Reads the class's detail and shows it; a database error is shown in
    // one message box instead, and the main window stays as it is.
    void openRow(int row);
    void openCurrentRow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateGridAction();
    void choosePoint(QWidget *chartView);

    TFormVelmora *m_form;
    std::unique_ptr<ClassDetailQuery> m_query;
    QAction *m_gridAction = nullptr;
};
