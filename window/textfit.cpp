#include "textfit.h"

#include "frmvelmora.h"
#include "zebdbgrid.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QStyleOptionButton>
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

// The button's 14-pixel "Arial" fits its 25 pixels when it is Arial or
// Liberation Sans; some stand-ins have a taller line (Nimbus Sans, which
// fontconfig gives where URW's fonts are installed, needs 21 pixels).
// Such a font is made just small enough for its line to fit; the button
// keeps its size.
void fitLineToHeight(QPushButton *button)
{
    QFont font = button->font();
    if (font.pixelSize() <= 0)
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).height();
    int size = font.pixelSize();
    while (size > 8 && QFontMetrics(font).height() > room)
        font.setPixelSize(--size);
    if (size != button->font().pixelSize())
        button->setFont(font);
}

// Fits the button again whenever the skin gives it a font or a look.
class ButtonLineFit : public QObject
{
public:
    explicit ButtonLineFit(QPushButton *button)
        : QObject(button)
    {
        button->installEventFilter(this);
        fitLineToHeight(button);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::Resize)
            fitLineToHeight(static_cast<QPushButton *>(watched));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace TextFit {

void attach(TFormVelmora *form)
{
    Tzebdbgrid *grid = form->zebdbgrid1;
    QAbstractItemModel *model = grid->model();
    QObject::connect(model, &QAbstractItemModel::dataChanged, grid, [grid] { widenToContents(grid); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, grid, [grid] { widenToContents(grid); });
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, [grid] { widenToContents(grid); });

    new ButtonLineFit(form->bsSkinButton1);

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
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
    // The amounts' column is sized a few pixels short for some label sets
    // and would lose the last digits of "1,500,000,000"; whole, the labels
    // reach into the chart's left margin, which has room for them.
    for (QAbstractAxis *axis : chart->axes(Qt::Vertical))
        axis->setTruncateLabels(false);
#endif
}

} // namespace TextFit
