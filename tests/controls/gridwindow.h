#pragma once

#include "memorytable.h"
#include "zebdbgrid.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

// A grid in a window of its own, with a line edit beside it to take the
// focus away, and an empty category table (ID, NAME, RAMT) for it to show.
struct GridWindow
{
    std::unique_ptr<QWidget> window;
    Tzebdbgrid *grid = nullptr;
    QLineEdit *other = nullptr;
    MemoryTable *table = nullptr;

    static GridWindow create()
    {
        GridWindow w;
        w.window = std::make_unique<QWidget>();
        auto layout = new QVBoxLayout(w.window.get());
        w.other = new QLineEdit(w.window.get());
        layout->addWidget(w.other);
        w.grid = new Tzebdbgrid(w.window.get());
        layout->addWidget(w.grid);
        w.table = new MemoryTable(w.window.get());
        w.table->addFieldDef(QStringLiteral("ID"), MemoryTable::FieldType::String, 1);
        w.table->addFieldDef(QStringLiteral("NAME"), MemoryTable::FieldType::String, 10);
        w.table->addFieldDef(QStringLiteral("RAMT"), MemoryTable::FieldType::Float);
        w.table->createDataSet();
        return w;
    }
};
