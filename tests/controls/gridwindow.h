#pragma once

#include "memorytable.h"
#include "zebdbgrid.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

// The grid tests' fixture: a grid in a window of its own, with a line edit
// beside it to take the focus away, and an empty category table (ID, NAME,
// RAMT) for it to show. A test class derives from it, calls
// createGridWindow() in init() and resets m_window in cleanup().
class GridWindow
{
protected:
    void createGridWindow()
    {
        m_window = std::make_unique<QWidget>();
        auto layout = new QVBoxLayout(m_window.get());
        m_other = new QLineEdit(m_window.get());
        layout->addWidget(m_other);
        m_grid = new Tzebdbgrid(m_window.get());
        layout->addWidget(m_grid);
        m_table = new MemoryTable(m_window.get());
        m_table->addFieldDef(QStringLiteral("ID"), MemoryTable::FieldType::String, 1);
        m_table->addFieldDef(QStringLiteral("NAME"), MemoryTable::FieldType::String, 10);
        m_table->addFieldDef(QStringLiteral("RAMT"), MemoryTable::FieldType::Float);
        m_table->createDataSet();
    }

    std::unique_ptr<QWidget> m_window;
    Tzebdbgrid *m_grid = nullptr;
    QLineEdit *m_other = nullptr;
    MemoryTable *m_table = nullptr;
};
