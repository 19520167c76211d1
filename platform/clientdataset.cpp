/*
 * Opening drops the old rows and has the provider fill new ones, which fieldText then reads until
 * close() or the next open().
 */
#include "clientdataset.h"

#include "datasetprovider.h"

ClientDataSet::ClientDataSet(QObject *parent)
    : QObject(parent)
{
}

bool ClientDataSet::open()
{
    close();
    m_lastError.clear();
    if (!m_provider) {
        m_lastError = tr("%1 has no provider.").arg(objectName());
        return false;
    }
    if (!m_provider->fetch(m_commandText, m_params, &m_rows, &m_lastError))
        return false;
    m_active = true;
    return true;
}

void ClientDataSet::close()
{
    m_rows.clear();
    m_active = false;
}

QString ClientDataSet::fieldText(int index) const
{
    // With 3 fields, index 3 is already out of range and gives empty text.
    if (!m_active || m_rows.isEmpty() || index < 0 || index >= m_rows.first().size())
        return QString();
    const QVariant &value = m_rows.first().at(index);
    return value.isNull() ? QString() : value.toString();
}
