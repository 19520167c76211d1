/*
 * Grabs a chart view as an image, which is null when there is no view.
 */
#include "chartactions.h"

#include <QApplication>
#include <QClipboard>

namespace ChartActions {

QImage image(QChartView *view)
{
    return view ? view->grab().toImage() : QImage();
}

void copyImage(QChartView *view)
{
    QApplication::clipboard()->setImage(image(view));
}

} // namespace ChartActions
