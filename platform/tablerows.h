#pragma once

#include "tablefield.h"

#include <QString>
#include <QVariant>
#include <QVector>

// The rows of an in-memory table and the fields they hold. Fields and
// indexes are declared first and take effect with create(); every value
// that goes in passes its field's check (TableField::convert()). There is
// no current row here: RecordCursor keeps one over these rows.
class TableRows
{
public:
    using Row = QVector<QVariant>;
    struct IndexDef
    {
        QString name;
        QString fields;
    };

    // Definition; create() makes the declared fields the table's own and
    // starts it empty, clear() drops the rows and keeps the fields.
    void addFieldDef(const QString &name, TableField::Type type, int size = 0);
    void addIndexDef(const QString &name, const QString &fields);
    QVector<IndexDef> indexDefs() const { return m_indexDefs; }
    void create();
    void clear();
    // Rows go in only once the table is created.
    bool isActive() const { return m_active; }

    int fieldCount() const { return m_fields.size(); }
    // A default field for a position the table does not have.
    TableField field(int index) const { return m_fields.value(index); }
    // -1 when no field has that name (compared without regard to case).
    int fieldIndex(const QString &name) const;

    int rowCount() const { return m_rows.size(); }
    // An empty row of nulls at `row` (0 to rowCount()); false when the
    // table is not created or the position is outside it.
    bool insertRow(int row);
    // False, removing nothing, unless all `count` rows from `row` exist.
    bool removeRows(int row, int count);

    // Null for a cell the table does not have.
    QVariant value(int row, int column) const;
    // The whole row, to keep and put back as it was (setRow()).
    Row row(int row) const { return m_rows.value(row); }
    void setRow(int row, const Row &values);

    // The value as `column` would hold it; false with the reason in
    // `error` (which must be given) when the field refuses it or there is
    // no such field.
    bool validate(int column, const QVariant &value, QVariant *stored, QString *error) const;
    // Writes the value as validate() converts it; a value refused, or a
    // cell the table does not have, leaves the row as it was.
    bool setValue(int row, int column, const QVariant &value, QString *error = nullptr);

private:
    QVector<TableField> m_fieldDefs;
    QVector<IndexDef> m_indexDefs;
    QVector<TableField> m_fields;
    QVector<Row> m_rows;
    bool m_active = false;
};
