#pragma once

#include "sqldataset.h"

#include <QObject>

// Hands a client's statement to its SQL data set and the rows back.
class DataSetProvider : public QObject
{
    Q_OBJECT
public:
    explicit DataSetProvider(QObject *parent = nullptr);

    void setDataSet(SqlDataSet *dataSet) { m_dataSet = dataSet; }
    // Whether a client may send its own statement text.
    bool allowCommandText() const { return m_allowCommandText; }
    void setAllowCommandText(bool on) { m_allowCommandText = on; }

    bool fetch(const QString &commandText, const QVector<QVariant> &params, QVector<SqlDataSet::Row> *rows,
               QString *error);

private:
    SqlDataSet *m_dataSet = nullptr;
    bool m_allowCommandText = false;
};
