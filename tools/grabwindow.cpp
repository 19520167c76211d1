// Opens the window on the configured ledger, runs a Query and saves a
// picture of it:
//   grab-window OUT.png [YEAR MONTH [WIDTH HEIGHT]] [--detail CODE DETAIL.png]
// With --detail it then opens the detail window of class CODE and saves a
// picture of that too.
#include "classdetailgestures.h"
#include "frmvelmora.h"
#include "frndatamod.h"
#include "memorytable.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    QString detailCode;
    QString detailOut;
    const int detail = args.indexOf(QStringLiteral("--detail"));
    if (detail > 0 && detail + 2 < args.size()) {
        detailCode = args.at(detail + 1);
        detailOut = args.at(detail + 2);
        args = args.mid(0, detail);
    }
    if (args.size() < 2) {
        fprintf(stderr, "usage: grab-window OUT.png [YEAR MONTH [WIDTH HEIGHT]] [--detail CODE DETAIL.png]\n");
        return 2;
    }
    TFormVelmora form;
    TDataModPub module;
    if (args.size() >= 6)
        form.resize(args.at(4).toInt(), args.at(5).toInt());
    form.show();
    if (args.size() >= 4) {
        form.bsSkinEdit1->setText(args.at(2));
        form.bsSkinEdit2->setText(args.at(3));
        form.bsSkinButton1Click();
    }
    // Let the charts lay out and animate before the picture is taken.
    QTimer::singleShot(1500, &app, [&] {
        form.window()->grab().save(args.at(1));
        if (detailCode.isEmpty()) {
            app.quit();
            return;
        }
        QTimer::singleShot(1500, &app, [&] {
            if (QWidget *window = QApplication::activeModalWidget()) {
                if (window != &form) {
                    window->grab().save(detailOut);
                    window->close();
                }
            }
        });
        for (int row = 0; row < form.CDS_TMP->rowCount(); ++row) {
            if (form.CDS_TMP->data(form.CDS_TMP->index(row, 0), Qt::EditRole).toString() == detailCode)
                form.findChild<ClassDetailGestures *>()->openRow(row);
        }
        app.quit();
    });
    return app.exec();
}
