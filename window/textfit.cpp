#include "textfit.h"

#include "frmvelmora.h"
#include "zebdbgrid.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTextDocument>
#include <QtCharts/QBarCategoryAxis>

namespace {

// A column only ever grows, and only as far as its texts need; at the
// window's own font it keeps the width it was given.
void widenToContents(QTableView *grid)
{
    const QAbstractItemView *view = grid; // sizeHintForColumn is public here
    for (int column = 0; column < grid->horizontalHeader()->count(); ++column) {
        const int needed = qMax(view->sizeHintForColumn(column), grid->horizontalHeader()->sectionSizeHint(column));
        if (needed > grid->columnWidth(column))
            grid->setColumnWidth(column, needed);
    }
}

// Bar labels turn aslant when one is wider than its bar's share of the
// plot, so that none is cut or left out.
void slantLabelsThatDoNotFit(QChart *chart, QBarCategoryAxis *axis)
{
    if (axis->count() == 0)
        return;
    const double room = chart->plotArea().width() / axis->count();
    QTextDocument label; // the chart draws labels as rich text
    label.setDocumentMargin(0);
    label.setDefaultFont(axis->labelsFont());
    double widest = 0;
    for (const QString &category : axis->categories()) {
        label.setHtml(category);
        widest = qMax(widest, label.idealWidth());
    }
    // A little space between neighbours.
    const int angle = widest + QFontMetricsF(axis->labelsFont()).averageCharWidth() > room ? -45 : 0;
    if (axis->labelsAngle() != angle)
        axis->setLabelsAngle(angle);
}

} // namespace

namespace TextFit {

void attach(TFormVelmora *form)
{
    Tzebdbgrid *grid = form->zebdbgrid1;
    QAbstractItemModel *model = grid->model();
    QObject::connect(model, &QAbstractItemModel::dataChanged, grid, [grid] { widenToContents(grid); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, grid, [grid] { widenToContents(grid); });
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, [grid] { widenToContents(grid); });

    QChart *chart = form->Chart1->chart();
    for (QAbstractAxis *axis : chart->axes(Qt::Horizontal)) {
        if (auto categories = qobject_cast<QBarCategoryAxis *>(axis)) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
            // Qt Charts sizes the label row for Latin text and would cut the
            // taller Chinese labels even where they fit.
            categories->setTruncateLabels(false);
#endif
            auto fit = [chart, categories] { slantLabelsThatDoNotFit(chart, categories); };
            QObject::connect(categories, &QBarCategoryAxis::categoriesChanged, chart, fit);
            QObject::connect(chart, &QChart::plotAreaChanged, categories, fit);
        }
    }
}

} // namespace TextFit
