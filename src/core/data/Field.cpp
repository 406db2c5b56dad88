#include "core/data/Field.h"

#include "core/common/Dates.h"
#include "core/data/DataSet.h"
#include "core/data/Dialect.h"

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

namespace {

QString tooLong(const Field &field)
{
    return QStringLiteral("The value of %1 is longer than %2 characters.").arg(field.label()).arg(field.size());
}

} // namespace

bool Field::convertEntered(const QVariant &entered, QVariant *value, DbError *error) const
{
    QVariant v;
    if (!entered.isNull() && entered.isValid()) {
        switch (m_kind) {
        case FieldKind::Text:
        case FieldKind::Memo:
            v = entered.toString();
            break;
        case FieldKind::Long:
        case FieldKind::Counter: {
            if (entered.typeId() == QMetaType::QString && entered.toString().trimmed().isEmpty())
                break;
            bool ok = false;
            const qint64 n = entered.typeId() == QMetaType::QString ? entered.toString().trimmed().toLongLong(&ok)
                                                                    : entered.toLongLong(&ok);
            if (!ok) {
                *error = DbError::make(
                    QStringLiteral("'%1' is not a valid integer value for %2.").arg(entered.toString(), label()));
                return false;
            }
            v = n;
            break;
        }
        case FieldKind::YesNo:
            v = entered.toBool();
            break;
        case FieldKind::Blob:
            v = entered.toByteArray();
            break;
        case FieldKind::DateTime: {
            QDateTime dt;
            if (entered.typeId() == QMetaType::QDateTime)
                dt = entered.toDateTime();
            else if (entered.typeId() == QMetaType::QDate)
                dt = QDateTime(entered.toDate(), QTime(0, 0));
            else {
                const QString s = entered.toString().trimmed();
                if (s.isEmpty())
                    break;
                dt = QDateTime::fromString(s, Dialect::dateTimeFormat());
                if (!dt.isValid())
                    dt = QDateTime::fromString(s, Qt::ISODate);
                if (!dt.isValid()) {
                    const QDate d = Dates::parseEnteredDate(s);
                    if (d.isValid())
                        dt = QDateTime(d, QTime(0, 0));
                }
            }
            if (!dt.isValid()) {
                *error = DbError::make(
                    QStringLiteral("'%1' is not a valid date for %2.").arg(entered.toString(), label()));
                return false;
            }
            v = dt;
            break;
        }
        }
        if (m_raw)
            v = entered;
    }
    if (m_kind == FieldKind::Text && m_size > 0 && v.toString().size() > m_size) {
        *error = DbError::make(tooLong(*this));
        return false;
    }
    *value = std::move(v);
    return true;
}

DbError Field::postError(const QVariant &value, bool asRead) const
{
    if (m_required && value.isNull())
        return DbError::make(QStringLiteral("Field '%1' must have a value.").arg(label()));
    if (!asRead && m_kind == FieldKind::Text && m_size > 0 && value.toString().size() > m_size)
        return DbError::make(tooLong(*this));
    return DbError();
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
