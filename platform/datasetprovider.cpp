/*
 * Checks a client's request before its data set runs it; a false return comes with a message in
 * the error argument.
 */
#include "datasetprovider.h"

DataSetProvider::DataSetProvider(QObject *parent)
    : QObject(parent)
{
}

bool DataSetProvider::fetch(const QString &commandText, const QVector<QVariant> &params, QVector<SqlDataSet::Row> *rows,
                            QString *error)
{
    if (!m_dataSet) {
        *error = tr("%1 has no data set.").arg(objectName());
        return false;
    }
    // Empty text passes even where client text is refused, and reaches the data set as it is.
    if (!commandText.isEmpty() && !m_allowCommandText) {
        *error = tr("%1 does not accept statement text from its client.").arg(objectName());
        return false;
    }
    if (!m_dataSet->execute(commandText, params, rows)) {
        *error = m_dataSet->lastError();
        return false;
    }
    return true;
}
