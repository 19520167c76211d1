#pragma once

#include "accountbreakdown.h"
#include "decimalamount.h"

#include <QAbstractTableModel>

// The accounts of one class's month as a read-only table: account number,
// amount, share of the class total; the total itself on the last row.
class AccountBreakdownModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { AccountColumn, AmountColumn, ShareColumn, ColumnCount };

    explicit AccountBreakdownModel(const AccountBreakdown::Result &result, QObject *parent = nullptr);

    // Percent of the class total, signed: a refund account reads as a
    // negative share and the shares add up to 100. None when the total is
    // 0 or there is no amount. Shown to a tenth (shareText()).
    static QVariant share(const DecimalAmount &amount, const DecimalAmount &total);
    static QString shareText(double share);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool isTotalRow(int row) const { return row == m_result.accounts.size(); }

private:
    AccountBreakdown::Result m_result;
    // The sums as the database wrote them.
    QVector<DecimalAmount> m_amounts;
    DecimalAmount m_total;
};
