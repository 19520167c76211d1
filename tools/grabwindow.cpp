// Opens the window on the configured ledger, runs a Query and saves a
// picture of it: grab-window OUT.png [YEAR MONTH [WIDTH HEIGHT]]
#include "frmvelmora.h"
#include "frndatamod.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        fprintf(stderr, "usage: grab-window OUT.png [YEAR MONTH [WIDTH HEIGHT]]\n");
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
        app.quit();
    });
    return app.exec();
}
