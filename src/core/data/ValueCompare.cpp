#include "core/data/ValueCompare.h"

#include <QDateTime>

namespace ValueCompare {

QString keyPart(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("\x01");
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString().toLower();
    }
}

int compare(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    switch (a.typeId()) {
    case QMetaType::QString:
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    case QMetaType::LongLong:
    case QMetaType::Int: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case QMetaType::Bool:
        return int(a.toBool()) - int(b.toBool());
    case QMetaType::QDateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default: {
        const QPartialOrdering o = QVariant::compare(a, b);
        if (o == QPartialOrdering::Less)
            return -1;
        if (o == QPartialOrdering::Greater)
            return 1;
        return 0;
    }
    }
}

bool matches(const QVariant &have, const QVariant &want, bool partial)
{
    if (want.isNull() || have.isNull())
        return want.isNull() && have.isNull();
    if (have.typeId() == QMetaType::QString) {
        const QString w = want.toString(), h = have.toString();
        return partial ? h.startsWith(w, Qt::CaseInsensitive) : h.compare(w, Qt::CaseInsensitive) == 0;
    }
    if (have.typeId() == QMetaType::QDateTime)
        return want.toDateTime() == have.toDateTime();
    if (have.typeId() == QMetaType::Bool)
        return want.toBool() == have.toBool();
    if (have.typeId() == QMetaType::LongLong) {
        bool ok = false;
        const qint64 w = want.toLongLong(&ok);
        return ok && w == have.toLongLong();
    }
    return compare(have, want) == 0;
}

} // namespace ValueCompare
