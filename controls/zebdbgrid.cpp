#include "zebdbgrid.h"

#include <QHeaderView>

Tzebdbgrid::Tzebdbgrid(QWidget *parent)
    : QTableView(parent)
    , m_zebraFontColor(palette().color(QPalette::WindowText))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void Tzebdbgrid::setZebra(bool on)
{
    m_zebra = on;
    viewport()->update();
}

void Tzebdbgrid::setZebraColor(const QColor &color)
{
    m_zebraColor = color;
    viewport()->update();
}

void Tzebdbgrid::setZebraFontColor(const QColor &color)
{
    m_zebraFontColor = color;
    viewport()->update();
}

void Tzebdbgrid::setColumnTitle(int column, const QString &title)
{
    if (model())
        model()->setHeaderData(column, Qt::Horizontal, title);
}

QString Tzebdbgrid::columnTitle(int column) const
{
    return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
}
