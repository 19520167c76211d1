#include "accountbreakdownmodel.h"

#include "amountformat.h"

#include <QLocale>

#include <cmath>

AccountBreakdownModel::AccountBreakdownModel(const AccountBreakdown::Result &result, QObject *parent)
    : QAbstractTableModel(parent)
    , m_result(result)
    , m_total(DecimalAmount::fromSumText(result.totalText))
{
    for (const AccountBreakdown::Account &account : result.accounts)
        m_amounts << (account.amountText.isEmpty() ? DecimalAmount() : DecimalAmount::fromSumText(account.amountText));
}

QVariant AccountBreakdownModel::share(const DecimalAmount &amount, const DecimalAmount &total)
{
    if (amount.isNull() || total.isNull() || total.toDouble() == 0)
        return QVariant();
    // Divided first: the amounts may be as large as a double goes.
    return 100.0 * (amount.toDouble() / total.toDouble());
}

QString AccountBreakdownModel::shareText(double share)
{
    // To a tenth; adding 0 turns a rounded -0 into 0.
    return QLocale(QLocale::Chinese, QLocale::Taiwan).toString(std::round(share * 10.0) / 10.0 + 0.0, 'f', 1);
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
    const DecimalAmount amount = total ? m_total : m_amounts.at(index.row());

    // Amounts as the main grid shows them, exact; the edit role holds
    // numbers, which is what a copy hands to a spreadsheet: the share there
    // at full precision. An account without amounts has none to show.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case AccountColumn:
            return total ? QStringLiteral("合計") : m_result.accounts.at(index.row()).number;
        case AmountColumn:
            if (amount.isNull())
                return QVariant();
            return role == Qt::EditRole ? amount.toVariant() : QVariant(formatAmount(amount));
        case ShareColumn: {
            const QVariant value = share(amount, m_total);
            if (role == Qt::EditRole || value.isNull())
                return value;
            return shareText(value.toDouble());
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
