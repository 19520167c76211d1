#pragma once

#include "tablefield.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

// An in-memory table of typed fields that views show directly: ordered
// rows, fields by name (without regard to case) or by position, a cursor
// with first / next / end-of-table, and append / edit / post on the
// current row. What a field accepts is TableField's to say.
class MemoryTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    using FieldType = TableField::Type;
    using FieldDef = TableField;
    enum class State { Browse, Edit, Insert };
    struct IndexDef
    {
        QString name;
        QString fields;
    };

    explicit MemoryTable(QObject *parent = nullptr);

    // Definition; createDataSet() makes the definitions the table's fields.
    void addFieldDef(const QString &name, FieldType type, int size = 0);
    void addIndexDef(const QString &name, const QString &fields);
    QVector<IndexDef> indexDefs() const { return m_indexDefs; }
    void createDataSet();
    void emptyDataSet();
    bool isActive() const { return m_active; }

    int fieldCount() const { return m_fields.size(); }
    FieldDef field(int index) const { return m_fields.value(index); }
    int fieldIndex(const QString &name) const;

    // Cursor.
    int recordCount() const { return m_rows.size(); }
    int recNo() const { return m_current; }
    void first();
    void next();
    bool eof() const { return m_eof; }
    // Leaving a row posts it, or drops it when it is a new row that was
    // never changed; the target row then counts without the dropped one.
    bool moveTo(int row);
    State state() const { return m_state; }
    // Whether a field of the row being edited or inserted was set.
    bool isModified() const { return m_modified; }
    // Rows are being added or removed, or the table made anew: views that
    // move their current cell meanwhile are not moving the cursor.
    bool isChangingRows() const { return m_changingRows; }

    // Editing the current row; post() ends the edit, cancel() undoes it.
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();

    // The current row's fields. Setting one that does not fit (too many
    // Big5 bytes, text Big5 cannot encode, not a number) is refused.
    QVariant fieldValue(int index) const;
    QVariant fieldValue(const QString &name) const { return fieldValue(fieldIndex(name)); }
    QString fieldText(int index) const;
    QString fieldText(const QString &name) const { return fieldText(fieldIndex(name)); }
    bool setFieldValue(int index, const QVariant &value, QString *error = nullptr);
    bool setFieldValue(const QString &name, const QVariant &value, QString *error = nullptr);

    // Checks a value against a field's type and size.
    bool validate(int index, const QVariant &value, QVariant *stored, QString *error) const;
    // The text the display role gives for a non-null value; the view that
    // shows the table decides how amounts read. Without one, a value's
    // own text.
    using DisplayText = std::function<QString(FieldType type, const QVariant &value)>;
    void setDisplayText(DisplayText displayText);

    // Model. setData() writes cells of the current row only; a view moves
    // the cursor (moveTo()) to a row before it edits it.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

signals:
    // The last refused edit, for views that want to tell the user.
    void editRefused(const QString &message);
    void stateChanged();
    // The cursor moved to another row (-1: the table is empty).
    void cursorMoved(int row);

private:
    QVector<QVariant> emptyRow() const;
    bool setCurrentRowValue(int column, const QVariant &value, QString *error);
    void setState(State state);
    void setCurrent(int row);
    // Leaving the current row: posts it, or drops it when it is a new row
    // nobody changed; true when a row was dropped.
    bool postOrDropCurrentRow();

    QVector<FieldDef> m_fieldDefs;
    QVector<IndexDef> m_indexDefs;
    QVector<FieldDef> m_fields;
    QStringList m_titles;
    QVector<QVector<QVariant>> m_rows;
    QVector<QVariant> m_saved; // the row as it was before edit()
    DisplayText m_displayText;
    int m_current = -1;
    bool m_eof = true;
    bool m_active = false;
    bool m_modified = false;
    bool m_changingRows = false;
    State m_state = State::Browse;
};
