/*
 * Puts a cursor and its rows before Qt views as one flat model. Calls that move or edit go down to
 * the cursor, which changes the rows and calls back into CursorEvents; those callbacks become the
 * model's begin/end pairs and signals, so the editing methods here announce no row changes
 * themselves. Making the table anew goes round those callbacks: it is a single model reset, after
 * which the cursor stands before any row.
 */
#include "memorytable.h"

MemoryTable::MemoryTable(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void MemoryTable::addFieldDef(const QString &name, FieldType type, int size)
{
    m_rows.addFieldDef(name, type, size);
}

void MemoryTable::addIndexDef(const QString &name, const QString &fields)
{
    m_rows.addIndexDef(name, fields);
}

void MemoryTable::createDataSet()
{
    resetRows(true);
}

void MemoryTable::emptyDataSet()
{
    resetRows(false);
}

void MemoryTable::resetRows(bool redefine)
{
    // Raised before beginResetModel(), because that call already signals views, and lowered after
    // endResetModel(), which signals them again. As a count it survives nesting: 1, then 2, then
    // back to 1 still reads as changing.
    ++m_changingRows;
    beginResetModel();
    if (redefine) {
        m_rows.create();
        // Titles are rebuilt when the fields are redefined, so those set through setHeaderData()
        // outlive emptyDataSet() but not createDataSet().
        m_titles = QStringList();
        for (int i = 0; i < m_rows.fieldCount(); ++i)
            m_titles.append(m_rows.field(i).name);
    } else {
        m_rows.clear();
    }
    // No cursorMoved() comes out of this. It has to precede endResetModel(), or a view that asks
    // for recNo() on the reset would get the number of a row that is gone.
    m_cursor.reset();
    endResetModel();
    --m_changingRows;
}

int MemoryTable::fieldIndex(const QString &name) const
{
    return m_rows.fieldIndex(name);
}

void MemoryTable::first()
{
    m_cursor.first();
}

void MemoryTable::next()
{
    m_cursor.next();
}

bool MemoryTable::moveTo(int row)
{
    return m_cursor.moveTo(row);
}

void MemoryTable::append()
{
    m_cursor.append();
}

void MemoryTable::insert()
{
    m_cursor.insert();
}

void MemoryTable::edit()
{
    m_cursor.edit();
}

void MemoryTable::post()
{
    m_cursor.post();
}

void MemoryTable::cancel()
{
    m_cursor.cancel();
}

void MemoryTable::deleteRecord()
{
    m_cursor.deleteRecord();
}

QVariant MemoryTable::fieldValue(int index) const
{
    return m_cursor.value(index);
}

QString MemoryTable::fieldText(int index) const
{
    const QVariant value = fieldValue(index);
    return value.isNull() ? QString() : value.toString();
}

bool MemoryTable::setFieldValue(const QString &name, const QVariant &value, QString *error)
{
    const int index = fieldIndex(name);
    // An unknown name is refused before the cursor is asked, so it starts no edit.
    if (index < 0) {
        if (error)
            *error = tr("Field \"%1\" not found.").arg(name);
        return false;
    }
    return setFieldValue(index, value, error);
}

bool MemoryTable::setFieldValue(int index, const QVariant &value, QString *error)
{
    return m_cursor.setValue(index, value, error);
}

bool MemoryTable::validate(int index, const QVariant &value, QVariant *stored, QString *error) const
{
    return m_rows.validate(index, value, stored, error);
}

void MemoryTable::setDisplayText(DisplayText displayText)
{
    m_displayText = std::move(displayText);
    // An empty table has no last cell to name: its row would be -1. With 3 rows and 4 fields the
    // range runs from (0, 0) to (2, 3).
    if (m_rows.rowCount() > 0)
        emit dataChanged(index(0, 0), index(m_rows.rowCount() - 1, m_rows.fieldCount() - 1), {Qt::DisplayRole});
}

int MemoryTable::rowCount(const QModelIndex &parent) const
{
    // Cells have no children: without the 0 for a valid parent, a tree view would find the whole
    // table again under a cell.
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int MemoryTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.fieldCount();
}

QVariant MemoryTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.rowCount() || index.column() >= m_rows.fieldCount())
        return QVariant();
    const FieldType type = m_rows.field(index.column()).type;
    const QVariant value = m_rows.value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (value.isNull())
            return QString();
        return m_displayText ? m_displayText(type, value) : value.toString();
    case Qt::EditRole:
        // The stored value, null included, untouched by the display text function.
        return value;
    case Qt::TextAlignmentRole:
        return type != FieldType::String ? int(Qt::AlignRight | Qt::AlignVCenter)
                                         : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool MemoryTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the current row is written: moving the cursor here would post
    // or drop the row a view is editing.
    if (role != Qt::EditRole || !index.isValid() || index.row() != m_cursor.row())
        return false;
    QString error;
    // On success dataChanged() has already gone out from within setValue(), by way of
    // rowChanged(). On refusal the reason goes out as a signal, since the return value can carry
    // no text.
    if (!m_cursor.setValue(index.column(), value, &error)) {
        emit editRefused(error);
        return false;
    }
    return true;
}

Qt::ItemFlags MemoryTable::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells outside the current row are flagged editable as well; setData() is what turns down a
    // write to them.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant MemoryTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool MemoryTable::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= m_titles.size())
        return false;
    // Changes the title alone: fieldIndex() goes on looking up the field's own name.
    m_titles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool MemoryTable::insertRows(int row, int count, const QModelIndex &parent)
{
    // One row at a time: the new row becomes the cursor's, in Insert state.
    if (parent.isValid() || count != 1)
        return false;
    // The new row may end up at row - 1, when leaving the current row drops an unchanged new one
    // above it.
    return m_cursor.insertRow(row);
}

bool MemoryTable::removeRows(int row, int count, const QModelIndex &parent)
{
    return !parent.isValid() && m_cursor.removeRows(row, count);
}

void MemoryTable::CursorEvents::rowsInserting(int first, int last)
{
    ++m_table->m_changingRows;
    m_table->beginInsertRows(QModelIndex(), first, last);
}

void MemoryTable::CursorEvents::rowsInserted()
{
    // Views that follow the cursor read it when told of the new row.
    m_table->endInsertRows();
    --m_table->m_changingRows;
}

void MemoryTable::CursorEvents::rowsRemoving(int first, int last)
{
    ++m_table->m_changingRows;
    m_table->beginRemoveRows(QModelIndex(), first, last);
}

void MemoryTable::CursorEvents::rowsRemoved()
{
    // The cursor already has its final row, so a view that reads recNo() while endRemoveRows()
    // signals it gets a row that exists, or -1.
    m_table->endRemoveRows();
    --m_table->m_changingRows;
}

void MemoryTable::CursorEvents::rowChanged(int row, int firstColumn, int lastColumn)
{
    // No roles are named, which Qt takes to mean that all of them may have changed.
    emit m_table->dataChanged(m_table->index(row, firstColumn), m_table->index(row, lastColumn));
}

void MemoryTable::CursorEvents::stateChanged()
{
    emit m_table->stateChanged();
}

void MemoryTable::CursorEvents::cursorMoved(int row)
{
    emit m_table->cursorMoved(row);
}
