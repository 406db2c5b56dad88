#include "core/data/Field.h"

#include "core/common/Dates.h"
#include "core/data/DataSet.h"

#include <QLocale>

Field::Field(DataSet *dataSet, Role role, const QString &name) : m_dataSet(dataSet), m_role(role), m_name(name) {}

bool Field::isWritable() const
{
    return m_role == Role::Data && m_inResult && m_kind != FieldKind::Counter && !m_readOnly;
}

QVariant Field::value() const
{
    return m_dataSet ? m_dataSet->fieldValue(*this) : QVariant();
}

QVariant Field::oldValue() const
{
    return m_dataSet ? m_dataSet->fieldOldValue(*this) : QVariant();
}

bool Field::isNull() const
{
    return value().isNull();
}

bool Field::isModified() const
{
    return m_dataSet && m_dataSet->fieldModified(*this);
}

bool Field::setValue(const QVariant &value)
{
    return m_dataSet && m_dataSet->setFieldValue(*this, value);
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return Dates::shortDate(dt);
        // The locale's long time without its zone name.
        QString format = QLocale().timeFormat(QLocale::LongFormat);
        format.remove(QLatin1Char('t'));
        return Dates::shortDate(dt) + QLatin1Char(' ') + QLocale().toString(dt.time(), format.trimmed());
    }
    case QMetaType::Double:
        return QLocale::c().toString(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}
