/*
 * Runs the window under test against a private server's database; startLedger() comes first,
 * because openWindow() builds its default URL from the path set there.
 */
#include "serverwindow.h"

#include "modalrunner.h"

#include <QLineEdit>

bool ServerWindow::startLedger(const QString &schema, const QString &rows)
{
    if (!m_server.start())
        return false;
    m_database = m_server.folder() + QStringLiteral("/ledger.fdb");
    return m_server.createDatabase(m_database, schema) && m_server.run(m_database, rows);
}

void ServerWindow::openWindow(const QString &url)
{
    m_config.writeConfig(url.isEmpty() ? m_server.databaseUrl(m_database) : url, QStringLiteral("SYSDBA"),
                         m_server.password());
    m_form = std::make_unique<TFormVelmora>();
    m_module = std::make_unique<TDataModPub>();
    m_form->show();
    m_form->bsSkinEdit1->setText(QStringLiteral("2024"));
    m_form->bsSkinEdit2->setText(QStringLiteral("03"));
}

void ServerWindow::closeWindow()
{
    // Left to themselves the members would go in reverse order of declaration, the module first;
    // these resets take the form down before it.
    m_form.reset();
    m_module.reset();
}

QStringList ServerWindow::query()
{
    MessageBoxCatcher boxes;
    m_form->bsSkinButton1Click();
    return boxes.texts();
}
