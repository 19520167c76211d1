#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QPoint;
class QWidget;
class TFormVelmora;

// What accountants do with the answer: copy the table or a chart, print
// the page, ask again with F5. The actions carry their shortcuts, so the
// keys work without opening a menu.
class WindowActions : public QObject
{
    Q_OBJECT
public:
    explicit WindowActions(TFormVelmora *form);

    QAction *copyTableAction() const { return m_copyTable; }
    QAction *copyBarChartAction() const { return m_copyBarChart; }
    QAction *copyPieChartAction() const { return m_copyPieChart; }
    QAction *printAction() const { return m_print; }
    QAction *queryAction() const { return m_query; }

    // The print heading's second line: the period of the last Query that
    // succeeded.
    QString reportSubtitle() const;

public slots:
    void print();

    // An action of `owner` with its key, shown in context menus.
    static QAction *newAction(const QString &text, const QKeySequence &keys, Qt::ShortcutContext context,
                              QWidget *owner);

private:
    void showMenu(QWidget *widget, const QPoint &pos, QAction *copy);

    TFormVelmora *m_form;
    QAction *m_copyTable = nullptr;
    QAction *m_copyBarChart = nullptr;
    QAction *m_copyPieChart = nullptr;
    QAction *m_print = nullptr;
    QAction *m_query = nullptr;
};
