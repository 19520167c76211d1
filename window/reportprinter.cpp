/*
 * Lays out one page from a table view and two chart views and draws it with the painter it is
 * given. The preview dialog's paint requests go to print, which turns the printable area into a
 * rectangle for paint; paint draws the heading and leaves the space below to paintTable and
 * paintChart. The views are read at painting time, so a repaint shows what they hold at that
 * moment.
 */
#include "reportprinter.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>

namespace {

// Font sizes as parts of the page height, so that the page looks the same
// on paper, in the preview and in an image.
QFont fontFor(const QRectF &page, double partOfHeight, bool bold)
{
    QFont font;
    // Qt rejects a pixel size of zero or less, hence the floor of 1. A page 2000 high and a part
    // of 0.035 give 70 pixels.
    font.setPixelSize(qMax(1, qRound(page.height() * partOfHeight)));
    font.setBold(bold);
    return font;
}

} // namespace

// The views are borrowed, not owned, and must outlive every painting call. A null one leaves its
// area blank.
ReportPrinter::ReportPrinter(const QTableView *table, QChartView *barChart, QChartView *pieChart)
    : m_table(table)
    , m_barChart(barChart)
    , m_pieChart(pieChart)
{
}

// Takes effect at the next painting; preview also uses the caption as document name and window
// title, so set it first.
void ReportPrinter::setHeading(const QString &caption, const QString &subtitle)
{
    m_caption = caption;
    m_subtitle = subtitle;
}

void ReportPrinter::paint(QPainter *painter, const QRectF &page) const
{
    painter->save();
    painter->setPen(Qt::black);

    // Heading: caption, then the period.
    const QFont captionFont = fontFor(page, 0.035, true);
    painter->setFont(captionFont);
    const double captionHeight = QFontMetricsF(captionFont).height();
    painter->drawText(QRectF(page.left(), page.top(), page.width(), captionHeight), Qt::AlignHCenter | Qt::AlignTop,
                      m_caption);
    const QFont subtitleFont = fontFor(page, 0.022, false);
    painter->setFont(subtitleFont);
    const double subtitleHeight = QFontMetricsF(subtitleFont).height();
    painter->drawText(QRectF(page.left(), page.top() + captionHeight, page.width(), subtitleHeight),
                      Qt::AlignHCenter | Qt::AlignTop, m_subtitle);

    // Below: the window's arrangement, table over pie on the left, bars on
    // the right.
    const double gap = page.height() * 0.02;
    const QRectF body(page.left(), page.top() + captionHeight + subtitleHeight + gap, page.width(),
                      page.bottom() - (page.top() + captionHeight + subtitleHeight + gap));
    const double leftWidth = body.width() * 0.4;
    const QRectF tableArea(body.left(), body.top(), leftWidth, body.height() * 0.4);
    // The pie gets the height the table and the gap leave: with a body 900 high and a gap of 20,
    // the table has 360 and the pie 520.
    const QRectF pieArea(body.left(), tableArea.bottom() + gap, leftWidth, body.bottom() - tableArea.bottom() - gap);
    const QRectF barArea(body.left() + leftWidth + gap, body.top(), body.width() - leftWidth - gap, body.height());

    paintTable(painter, tableArea);
    paintChart(painter, m_pieChart, pieArea);
    paintChart(painter, m_barChart, barArea);
    painter->restore();
}

void ReportPrinter::paintTable(QPainter *painter, const QRectF &area) const
{
    const QAbstractItemModel *model = m_table ? m_table->model() : nullptr;
    if (!model)
        return;
    QVector<int> columns;
    // Walks the header by visual position, so columns the user has moved print in the order seen
    // on screen.
    for (int visual = 0; visual < m_table->horizontalHeader()->count(); ++visual) {
        const int column = m_table->horizontalHeader()->logicalIndex(visual);
        if (!m_table->isColumnHidden(column))
            columns << column;
    }
    if (columns.isEmpty())
        return;

    // Column widths in the grid's proportions.
    double gridWidth = 0;
    for (int column : columns)
        gridWidth += qMax(1, m_table->columnWidth(column));
    QVector<double> widths;
    // The widths add up to the whole area: grid columns of 100 and 300 pixels in an area 800 wide
    // become 200 and 600. Counting each column as at least 1 keeps the divisor above zero.
    for (int column : columns)
        widths << area.width() * qMax(1, m_table->columnWidth(column)) / gridWidth;

    QFont font = fontFor(area, 0, false);
    // Replaces the size from fontFor with the smaller of two limits, one by height and one by
    // width. The extra row is the title: five rows in an area 600 high and 900 wide give min(60,
    // 30), so 30 pixels.
    font.setPixelSize(qMax(1, qRound(qMin(area.height() / (model->rowCount() + 1) * 0.6, area.width() / 30))));
    const double rowHeight = QFontMetricsF(font).height() * 1.5;
    const double padding = QFontMetricsF(font).averageCharWidth() * 0.5;

    painter->save();
    // A pen of width 0 is cosmetic: the grid lines stay one device pixel wide under any scaling.
    painter->setPen(QPen(Qt::black, 0));
    auto drawRow = [&](double top, const QStringList &texts, const QVector<int> &alignments, bool title) {
        QFont rowFont = font;
        rowFont.setBold(title);
        painter->setFont(rowFont);
        double left = area.left();
        for (int i = 0; i < texts.size(); ++i) {
            const QRectF cell(left, top, widths.at(i), rowHeight);
            // The fill comes before the border and the text, which it would otherwise cover.
            if (title)
                painter->fillRect(cell, QColor(0xd4, 0xd0, 0xc8));
            painter->drawRect(cell);
            painter->drawText(cell.adjusted(padding, 0, -padding, 0), alignments.at(i) | Qt::AlignVCenter, texts.at(i));
            left += widths.at(i);
        }
    };

    QStringList titles;
    QVector<int> titleAlignment;
    for (int column : columns) {
        titles << model->headerData(column, Qt::Horizontal).toString();
        titleAlignment << int(Qt::AlignHCenter);
    }
    double top = area.top();
    drawRow(top, titles, titleAlignment, true);
    // Here top is still that of the last row drawn, so the next one would end two row heights
    // below it. Rows that would pass the area's bottom are left out; the 0.5 absorbs rounding.
    for (int row = 0; row < model->rowCount() && top + 2 * rowHeight <= area.bottom() + 0.5; ++row) {
        if (m_table->isRowHidden(row))
            continue;
        top += rowHeight;
        QStringList texts;
        QVector<int> alignments;
        for (int column : columns) {
            const QModelIndex index = model->index(row, column);
            texts << index.data(Qt::DisplayRole).toString();
            const QVariant alignment = index.data(Qt::TextAlignmentRole);
            // Only the horizontal part is kept, because drawRow adds its own vertical centring.
            alignments << (alignment.isValid() ? alignment.toInt() & Qt::AlignHorizontal_Mask : int(Qt::AlignLeft));
        }
        drawRow(top, texts, alignments, false);
    }
    painter->restore();
}

void ReportPrinter::paintChart(QPainter *painter, QChartView *view, const QRectF &area)
{
    if (!view || area.isEmpty())
        return;
    // The viewport is scaled evenly to fit, so part of the area stays empty when the proportions
    // differ.
    view->render(painter, area, view->viewport()->rect(), Qt::KeepAspectRatio);
}

void ReportPrinter::print(QPrinter *printer) const
{
    QPainter painter(printer);
    // The painter is inactive when the printer could not be started; nothing is drawn then.
    if (!painter.isActive())
        return;
    // The painter's origin is the top left of the printable area.
    const QRect printable = printer->pageLayout().paintRectPixels(printer->resolution());
    paint(&painter, QRectF(QPointF(0, 0), QSizeF(printable.size())));
}

void ReportPrinter::preview(QWidget *parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(m_caption);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(m_caption);
    // Connected before exec, since the dialog asks for its pages once it is shown. The lambda uses
    // this object, which has to exist until exec returns.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter *target) { print(target); });
    dialog.exec();
}
