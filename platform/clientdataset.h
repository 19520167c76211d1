#pragma once

#include "sqldataset.h"

#include <QObject>

class DataSetProvider;

// Holds the rows that its provider fetched for its statement and values,
// with the cursor on the first row.
class ClientDataSet : public QObject
{
    Q_OBJECT
public:
    explicit ClientDataSet(QObject *parent = nullptr);

    void setProvider(DataSetProvider *provider) { m_provider = provider; }
    QString commandText() const { return m_commandText; }
    void setCommandText(const QString &text) { m_commandText = text; }
    QVector<QVariant> params() const { return m_params; }
    void setParams(const QVector<QVariant> &params) { m_params = params; }

    bool open();
    void close();
    bool isActive() const { return m_active; }
    QString lastError() const { return m_lastError; }

    int recordCount() const { return m_rows.size(); }
    int fieldCount() const { return m_rows.isEmpty() ? 0 : m_rows.first().size(); }
    // Field `index` of the first row as text; empty when absent or NULL.
    QString fieldText(int index) const;

private:
    DataSetProvider *m_provider = nullptr;
    QString m_commandText;
    QVector<QVariant> m_params;
    QVector<SqlDataSet::Row> m_rows;
    bool m_active = false;
    QString m_lastError;
};
