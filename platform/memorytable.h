#pragma once

#include "recordcursor.h"
#include "tablefield.h"
#include "tablerows.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

// An in-memory table of typed fields that views show directly: ordered
// rows, fields by name (without regard to case) or by position, a cursor
// with first / next / end-of-table, and append / edit / post on the
// current row. The rows are a TableRows, the cursor a RecordCursor; this
// class shows them as a model and tells views what they did. What a
// field accepts is TableField's to say.
class MemoryTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    using FieldType = TableField::Type;
    using FieldDef = TableField;
    using State = RecordCursor::State;
    using IndexDef = TableRows::IndexDef;

    explicit MemoryTable(QObject *parent = nullptr);

    // Definition; createDataSet() makes the definitions the table's fields.
    void addFieldDef(const QString &name, FieldType type, int size = 0);
    void addIndexDef(const QString &name, const QString &fields);
    QVector<IndexDef> indexDefs() const { return m_rows.indexDefs(); }
    void createDataSet();
    void emptyDataSet();
    bool isActive() const { return m_rows.isActive(); }

    int fieldCount() const { return m_rows.fieldCount(); }
    FieldDef field(int index) const { return m_rows.field(index); }
    int fieldIndex(const QString &name) const;

    // Cursor.
    int recordCount() const { return m_rows.rowCount(); }
    int recNo() const { return m_cursor.row(); }
    void first();
    void next();
    bool eof() const { return m_cursor.eof(); }
    // Leaving a row posts it, or drops it when it is a new row that was
    // never changed; the target row then counts without the dropped one.
    bool moveTo(int row);
    State state() const { return m_cursor.state(); }
    // Whether a field of the row being edited or inserted was set.
    bool isModified() const { return m_cursor.isModified(); }
    // Rows are being added or removed, or the table made anew: views that
    // move their current cell meanwhile are not moving the cursor.
    bool isChangingRows() const { return m_changingRows > 0; }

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
    // Turns what the cursor does into the model's notifications, and
    // marks the rows as changing from the model's begin to its end.
    class CursorEvents : public RecordCursor::Listener
    {
    public:
        explicit CursorEvents(MemoryTable *table)
            : m_table(table)
        {
        }
        void rowsInserting(int first, int last) override;
        void rowsInserted() override;
        void rowsRemoving(int first, int last) override;
        void rowsRemoved() override;
        void rowChanged(int row, int firstColumn, int lastColumn) override;
        void stateChanged() override;
        void cursorMoved(int row) override;

    private:
        MemoryTable *m_table;
    };

    // Makes the rows anew, as a model reset; `redefine` also takes the
    // declared fields.
    void resetRows(bool redefine);

    TableRows m_rows;
    CursorEvents m_events{this};
    RecordCursor m_cursor{m_rows, &m_events};
    QStringList m_titles;
    DisplayText m_displayText;
    // Begin/end pairs of the model under way; one may hold another.
    int m_changingRows = 0;
};
