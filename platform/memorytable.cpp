#include "memorytable.h"

namespace {

// Marks the table as changing its rows for the life of a begin/end pair
// of the model; a removal inside an insertion keeps the mark.
class RowsChanging
{
public:
    explicit RowsChanging(bool *flag)
        : m_flag(flag)
        , m_was(*flag)
    {
        *m_flag = true;
    }
    ~RowsChanging() { *m_flag = m_was; }
    RowsChanging(const RowsChanging &) = delete;
    RowsChanging &operator=(const RowsChanging &) = delete;

private:
    bool *m_flag;
    bool m_was;
};

} // namespace

MemoryTable::MemoryTable(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void MemoryTable::addFieldDef(const QString &name, FieldType type, int size)
{
    m_fieldDefs.append(FieldDef{name, type, size});
}

void MemoryTable::addIndexDef(const QString &name, const QString &fields)
{
    m_indexDefs.append(IndexDef{name, fields});
}

void MemoryTable::createDataSet()
{
    const RowsChanging changing(&m_changingRows);
    beginResetModel();
    m_fields = m_fieldDefs;
    m_titles = QStringList();
    for (const FieldDef &def : m_fields)
        m_titles.append(def.name);
    m_rows.clear();
    m_current = -1;
    m_eof = true;
    m_active = true;
    m_modified = false;
    m_state = State::Browse;
    endResetModel();
}

void MemoryTable::emptyDataSet()
{
    const RowsChanging changing(&m_changingRows);
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    m_eof = true;
    m_modified = false;
    m_state = State::Browse;
    endResetModel();
}

int MemoryTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void MemoryTable::first()
{
    postOrDropCurrentRow();
    m_eof = m_rows.isEmpty();
    setCurrent(m_rows.isEmpty() ? -1 : 0);
}

void MemoryTable::next()
{
    const int from = m_current;
    if (postOrDropCurrentRow()) {
        // The row that followed the dropped one has taken its place.
        m_eof = from >= m_rows.size();
        return;
    }
    if (m_current + 1 < m_rows.size())
        setCurrent(m_current + 1);
    else
        m_eof = true;
}

bool MemoryTable::moveTo(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    if (row != m_current) {
        const int from = m_current;
        if (postOrDropCurrentRow() && row > from)
            --row;
    }
    m_eof = false;
    setCurrent(row);
    return true;
}

bool MemoryTable::postOrDropCurrentRow()
{
    if (m_state == State::Insert && !m_modified) {
        cancel();
        return true;
    }
    post();
    return false;
}

void MemoryTable::setCurrent(int row)
{
    if (m_current == row)
        return;
    m_current = row;
    emit cursorMoved(row);
}

void MemoryTable::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

QVector<QVariant> MemoryTable::emptyRow() const
{
    return QVector<QVariant>(m_fields.size());
}

void MemoryTable::append()
{
    insertRows(m_rows.size(), 1);
}

void MemoryTable::insert()
{
    insertRows(m_current < 0 ? 0 : m_current, 1);
}

void MemoryTable::edit()
{
    if (m_current < 0 || m_state != State::Browse)
        return;
    m_saved = m_rows.at(m_current);
    m_modified = false;
    setState(State::Edit);
}

void MemoryTable::post()
{
    m_modified = false;
    setState(State::Browse);
}

void MemoryTable::cancel()
{
    const bool wasModified = m_modified;
    m_modified = false;
    if (m_state == State::Insert) {
        const int row = m_current;
        setState(State::Browse);
        removeRows(row, 1);
    } else if (m_state == State::Edit) {
        if (wasModified)
            m_rows[m_current] = m_saved;
        setState(State::Browse);
        emit dataChanged(index(m_current, 0), index(m_current, m_fields.size() - 1));
    }
}

void MemoryTable::deleteRecord()
{
    if (m_current >= 0) {
        setState(State::Browse);
        removeRows(m_current, 1);
    }
}

QVariant MemoryTable::fieldValue(int index) const
{
    if (m_current < 0 || index < 0 || index >= m_fields.size())
        return QVariant();
    return m_rows.at(m_current).at(index);
}

QString MemoryTable::fieldText(int index) const
{
    const QVariant value = fieldValue(index);
    return value.isNull() ? QString() : value.toString();
}

bool MemoryTable::setFieldValue(const QString &name, const QVariant &value, QString *error)
{
    const int index = fieldIndex(name);
    if (index < 0) {
        if (error)
            *error = tr("Field \"%1\" not found.").arg(name);
        return false;
    }
    return setFieldValue(index, value, error);
}

bool MemoryTable::setFieldValue(int index, const QVariant &value, QString *error)
{
    QString why = tr("The table has no current row.");
    if (m_current >= 0 && setCurrentRowValue(index, value, &why))
        return true;
    if (error)
        *error = why;
    return false;
}

bool MemoryTable::setCurrentRowValue(int column, const QVariant &value, QString *error)
{
    QVariant stored;
    if (!validate(column, value, &stored, error))
        return false;
    if (m_state == State::Browse)
        edit();
    m_rows[m_current][column] = stored;
    m_modified = true;
    emit dataChanged(index(m_current, column), index(m_current, column));
    return true;
}

bool MemoryTable::validate(int index, const QVariant &value, QVariant *stored, QString *error) const
{
    if (index < 0 || index >= m_fields.size()) {
        *error = tr("Field %1 not found.").arg(index);
        return false;
    }
    return m_fields.at(index).convert(value, stored, error);
}

void MemoryTable::setDisplayText(DisplayText displayText)
{
    m_displayText = std::move(displayText);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, m_fields.size() - 1), {Qt::DisplayRole});
}

int MemoryTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int MemoryTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_fields.size();
}

QVariant MemoryTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_fields.size())
        return QVariant();
    const FieldDef &def = m_fields.at(index.column());
    const QVariant &value = m_rows.at(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (value.isNull())
            return QString();
        return m_displayText ? m_displayText(def.type, value) : value.toString();
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole:
        return def.type == FieldType::Float ? int(Qt::AlignRight | Qt::AlignVCenter)
                                            : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool MemoryTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the current row is written: moving the cursor here would post
    // or drop the row a view is editing.
    if (role != Qt::EditRole || !index.isValid() || index.row() != m_current)
        return false;
    QString error;
    if (!setCurrentRowValue(index.column(), value, &error)) {
        emit editRefused(error);
        return false;
    }
    return true;
}

Qt::ItemFlags MemoryTable::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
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
    m_titles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool MemoryTable::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || !m_active || row < 0 || row > m_rows.size() || count != 1)
        return false;
    const int from = m_current;
    if (postOrDropCurrentRow() && row > from)
        --row;
    // Views that follow the cursor read it when told of the new row.
    const int previous = m_current;
    {
        const RowsChanging changing(&m_changingRows);
        beginInsertRows(QModelIndex(), row, row);
        m_rows.insert(row, emptyRow());
        m_current = row;
        m_eof = false;
        m_modified = false;
        m_state = State::Insert;
        endInsertRows();
    }
    emit stateChanged();
    if (previous != row)
        emit cursorMoved(row);
    return true;
}

bool MemoryTable::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_rows.size())
        return false;
    const int previous = m_current;
    const bool stateChange = m_state != State::Browse;
    {
        const RowsChanging changing(&m_changingRows);
        beginRemoveRows(QModelIndex(), row, row + count - 1);
        m_rows.remove(row, count);
        // The cursor stays on its row, or goes to the one after the
        // removed rows (the last row when they were at the end).
        if (m_current >= row + count)
            m_current -= count;
        else if (m_current >= row)
            m_current = row;
        if (m_current >= m_rows.size())
            m_current = m_rows.size() - 1;
        m_eof = m_rows.isEmpty();
        m_state = State::Browse;
        m_modified = false;
        endRemoveRows();
    }
    if (stateChange)
        emit stateChanged();
    if (previous != m_current)
        emit cursorMoved(m_current);
    return true;
}
