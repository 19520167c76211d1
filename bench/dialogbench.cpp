// Speed and memory figures of ShowDlg, on the ledger that the
// configuration entry Quandor names.
//
//   velmora-bench-dialog dialog [--cycles C] [--queries Q] [--last YYYY/MM] [--tag TEXT]
//     C calls of ShowDlg in one process, each shown, queried Q times (2) and closed:
//     time from the call to the painted window, resident memory after the
//     first and the last call.
//
// Every figure is printed as median [min..max] n=count; a line starting with
// "SUMMARY" repeats the main ones for scripts.
#include "benchoptions.h"
#include "figures.h"

#include "frmvelmora.h"
#include "frndatamod.h"
#include "showdlg.h"
#include "sqlconnection.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

using namespace Bench;

namespace {

bool g_dialogMode = false;
int g_queriesPerDialog = 2;
// Started just before each ShowDlg call.
QElapsedTimer g_call;
// The month the dialogs query.
QString g_year;
QString g_month;

// A Query that fails shows a message box and waits for the user; nobody is
// there to close it, so the run stops with its text.
void watchForMessageBoxes()
{
    auto timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            fail(QStringLiteral("the window reported an error: %1").arg(box->text()));
    });
    timer->start(50);
}

// Times one ShowDlg from the call to its window's first paint, then runs a
// Query in it and closes it.
class DialogWatcher : public QObject
{
public:
    using QObject::QObject;

    double shownMs = -1;
    int opens = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && shownMs < 0) {
            auto widget = qobject_cast<QWidget *>(watched);
            auto form = widget ? qobject_cast<TFormVelmora *>(widget->window()) : nullptr;
            if (form) {
                shownMs = 0;
                // After the whole window has painted.
                QTimer::singleShot(0, form, [this, form] {
                    shownMs = milliseconds(g_call);
                    form->bsSkinEdit1->setText(g_year);
                    form->bsSkinEdit2->setText(g_month);
                    for (int i = 0; i < g_queriesPerDialog; ++i)
                        form->bsSkinButton1Click();
                    opens = DataModPub->SQLConnection1->openCount();
                    form->reject();
                });
            }
        }
        return false;
    }
};

DialogWatcher *g_watcher = nullptr;

// The first ShowDlg creates the application, as it does in a host without
// Qt; the watcher joins as soon as it exists.
void onApplicationStart()
{
    watchForMessageBoxes();
    if (g_dialogMode)
        QCoreApplication::instance()->installEventFilter(g_watcher = new DialogWatcher(QCoreApplication::instance()));
}
Q_COREAPP_STARTUP_FUNCTION(onApplicationStart)

int runDialogs(const Options &options)
{
    g_dialogMode = true;
    g_queriesPerDialog = options.queriesPerDialog;
    g_year = year(options.lastMonth);
    g_month = monthText(options.lastMonth);
    Figures later;
    double firstMs = 0;
    double rssFirst = 0;
    double rssLast = 0;
    for (int cycle = 1; cycle <= options.cycles; ++cycle) {
        if (g_watcher)
            g_watcher->shownMs = -1;
        g_call.start();
        Velmora::showDialog();
        if (!g_watcher)
            fail(QStringLiteral("ShowDlg did not start the application"));
        const double shown = g_watcher->shownMs;
        if (shown <= 0)
            fail(QStringLiteral("ShowDlg returned before its window was painted"));
        if (g_watcher->opens != (options.queriesPerDialog ? 1 : 0))
            fail(QStringLiteral("call %1 opened its connection %2 times for %3 Queries")
                     .arg(cycle)
                     .arg(g_watcher->opens)
                     .arg(options.queriesPerDialog));
        if (cycle == 1) {
            firstMs = shown;
            rssFirst = residentMegabytes();
        } else {
            later.add(shown);
        }
        rssLast = residentMegabytes();
    }
    std::printf("ShowDlg  %s\n", qPrintable(options.tag));
    std::printf("  first call    %.1f ms to the painted window (starts the application)\n", firstMs);
    std::printf("  later calls   %s ms\n", qPrintable(later.text(1)));
    std::printf("  connection    opened %s in each of the %d windows (%d Queries each)\n",
                options.queriesPerDialog ? "once" : "never", options.cycles, options.queriesPerDialog);
    std::printf("  memory        %.1f MB after 1 call, %.1f MB after %d, growth %.2f MB\n", rssFirst, rssLast,
                options.cycles, rssLast - rssFirst);
    std::printf("SUMMARY dialog|%s|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%d\n", qPrintable(options.tag), firstMs,
                later.median(), later.min(), later.max(), rssFirst, rssLast, options.cycles);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runDialogs(parse(argc, argv, {QStringLiteral("dialog")}));
}
