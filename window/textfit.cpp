#include "textfit.h"

#include "frmvelmora.h"
#include "zebdbgrid.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QtCharts/QChart>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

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

// The amounts' column is sized a few pixels short for some label sets and
// would lose the last digits of "1,500,000,000"; whole, the labels reach
// into the chart's left margin, which has room for them. Qt 5 has no such
// setting.
void keepValueLabelsWhole(QChart *chart)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
    for (QAbstractAxis *axis : chart->axes(Qt::Vertical))
        axis->setTruncateLabels(false);
#else
    Q_UNUSED(chart)
#endif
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

    new ButtonLineFit(form->bsSkinButton1);

    keepValueLabelsWhole(form->Chart1->chart());
}

} // namespace TextFit
