#include "gridclipboard.h"

#include "decimalamount.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QTableView>

#include <set>

namespace {

// A tab or a line break inside a cell would start a new cell or row.
QString cellText(const QString &text)
{
    QString cell = text;
    for (QChar &c : cell) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return cell;
}

QString valueText(const QModelIndex &index)
{
    const QVariant value = index.data(Qt::EditRole);
    if (value.isNull())
        return QString();
    // Exact amounts digit for digit, without grouping, with a point; other
    // numbers at full precision, so that nothing reads rounder than it is.
    if (value.userType() == qMetaTypeId<DecimalAmount>())
        return value.value<DecimalAmount>().toString();
    if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Float)
        return QLocale::c().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    return cellText(index.data(Qt::DisplayRole).toString());
}

} // namespace

namespace GridClipboard {

QString text(const QTableView *grid)
{
    const QAbstractItemModel *model = grid ? grid->model() : nullptr;
    if (!model)
        return QString();

    std::set<int> rows;
    std::set<int> columns;
    const QModelIndexList selected = grid->selectionModel() ? grid->selectionModel()->selectedIndexes()
                                                            : QModelIndexList();
    if (selected.size() > 1) {
        for (const QModelIndex &index : selected) {
            rows.insert(index.row());
            columns.insert(index.column());
        }
    } else {
        for (int row = 0; row < model->rowCount(); ++row)
            rows.insert(row);
        for (int column = 0; column < model->columnCount(); ++column)
            columns.insert(column);
    }

    QStringList lines;
    QStringList titles;
    // Columns in the order the grid shows them; hidden ones stay out.
    QVector<int> shown;
    for (int visual = 0; visual < grid->horizontalHeader()->count(); ++visual) {
        const int column = grid->horizontalHeader()->logicalIndex(visual);
        if (columns.count(column) && !grid->isColumnHidden(column))
            shown << column;
    }
    for (int column : shown)
        titles << cellText(model->headerData(column, Qt::Horizontal).toString());
    lines << titles.join(QLatin1Char('\t'));
    for (int row : rows) {
        if (grid->isRowHidden(row))
            continue;
        QStringList cells;
        for (int column : shown) {
            const QModelIndex index = model->index(row, column);
            // Cells between selected ones stay empty.
            const bool wanted = selected.size() <= 1 || grid->selectionModel()->isSelected(index);
            cells << (wanted ? valueText(index) : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void copy(const QTableView *grid)
{
    QApplication::clipboard()->setText(text(grid));
}

} // namespace GridClipboard
