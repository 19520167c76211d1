#include "accessibility.h"

#include "chartpointsmodel.h"
#include "frmvelmora.h"
#include "memorytable.h"
#include "zebdbgrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QtCharts/QChartView>

namespace Accessibility {

void attach(TFormVelmora *form)
{
    // The labels name the boxes; the buddy link also tells assistive tools
    // which label belongs to which box.
    form->bsSkinEdit1->setAccessibleName(form->bsSkinStdLabel1->text());
    form->bsSkinStdLabel1->setBuddy(form->bsSkinEdit1);
    form->bsSkinEdit2->setAccessibleName(form->bsSkinStdLabel3->text());
    form->bsSkinStdLabel3->setBuddy(form->bsSkinEdit2);

    form->zebdbgrid1->setAccessibleName(QStringLiteral("各類別金額"));
    form->Chart1->setAccessibleName(QStringLiteral("長條圖"));
    form->Chart2->setAccessibleName(QStringLiteral("圓餅圖"));

    const ChartPointsModel *model = form->chartPoints();
    QPointer<QChartView> bars = form->Chart1;
    QPointer<QChartView> pie = form->Chart2;
    auto describe = [model, bars, pie] {
        const QString description = chartDescription(model);
        for (QChartView *view : {bars.data(), pie.data()}) {
            if (view)
                view->setAccessibleDescription(description);
        }
    };
    QObject::connect(model, &ChartPointsModel::pointsChanged, form, describe);
    describe();
}

QString chartDescription(const ChartPointsModel *model)
{
    if (model->count() == 0)
        return QStringLiteral("無資料");
    const QLocale locale(QLocale::Chinese, QLocale::Taiwan);
    QStringList lines;
    for (int i = 0; i < model->count(); ++i) {
        const ChartPoint point = model->at(i);
        lines << QStringLiteral("%1: %2 (%3%)")
                     .arg(point.label, MemoryTable::displayText(MemoryTable::FieldType::Float, point.amount),
                          locale.toString(model->share(i) * 100.0, 'f', 1));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace Accessibility
