#pragma once

#include "frmvelmora.h"
#include "frndatamod.h"
#include "testledger.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

// A window over a ledger of its own, with the data module it queries
// through. March 2024 has an amount in every class but "7"; "5" is a
// negative total made of two entries.
struct LedgerWindow
{
    TestLedger ledger;
    std::unique_ptr<TDataModPub> module;
    std::unique_ptr<TFormVelmora> form;

    bool setUp()
    {
        if (!ledger.create())
            return false;
        if (!ledger.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 1234567.89);"
                                       "INSERT INTO ACC_MAST VALUES (2, '2024/03/02', '5101', -300.50);"
                                       "INSERT INTO ACC_MAST VALUES (3, '2024/03/09', '5102', 50);"
                                       "INSERT INTO ACC_MAST VALUES (4, '2024/03/15', '6101', 765432.11);"
                                       "INSERT INTO ACC_MAST VALUES (5, '2024/03/31', '8101', 1000);"
                                       "INSERT INTO ACC_MAST VALUES (6, '2024/04/01', '4101', 99);")))
            return false;
        ledger.writeConfig();
        module = std::make_unique<TDataModPub>();
        form = std::make_unique<TFormVelmora>();
        return true;
    }

    void query(const QString &year, const QString &month)
    {
        form->bsSkinEdit1->setText(year);
        form->bsSkinEdit2->setText(month);
        form->bsSkinButton1->click();
        // What the Query changed is laid out on the event loop's next turn,
        // before anyone sees it: the charts' axes among others.
        QCoreApplication::sendPostedEvents();
    }
};
