#include "accountbreakdownmodel.h"

#include "amountformat.h"

#include <QLocale>

#include <cmath>

AccountBreakdownModel::AccountBreakdownModel(const AccountBreakdown::Result &result, QObject *parent)
    : QAbstractTableModel(parent)
    , m_result(result)
{
}

QVariant AccountBreakdownModel::share(double amount, double total)
{
    if (total == 0)
        return QVariant();
    // To a tenth, as shown; adding 0 turns a rounded -0 into 0.
    return std::round(1000.0 * amount / total) / 10.0 + 0.0;
}

int AccountBreakdownModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_result.accounts.size() + 1;
}

int AccountBreakdownModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AccountBreakdownModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const bool total = isTotalRow(index.row());
    const double amount = total ? m_result.total : m_result.accounts.at(index.row()).amount;

    // Amounts as the main grid shows them; the edit role holds numbers, which
    // is what a copy hands to a spreadsheet.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case AccountColumn:
            return total ? QStringLiteral("合計") : m_result.accounts.at(index.row()).number;
        case AmountColumn:
            return role == Qt::EditRole ? QVariant(amount) : QVariant(formatAmount(amount));
        case ShareColumn: {
            const QVariant value = share(amount, m_result.total);
            if (role == Qt::EditRole || value.isNull())
                return value;
            return QLocale(QLocale::Chinese, QLocale::Taiwan).toString(value.toDouble(), 'f', 1);
        }
        }
        break;
    case Qt::TextAlignmentRole:
        return int((index.column() == AccountColumn ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant AccountBreakdownModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case AccountColumn:
        return QStringLiteral("科目");
    case AmountColumn:
        return QStringLiteral("金額");
    case ShareColumn:
        return QStringLiteral("佔比 (%)");
    }
    return QVariant();
}
