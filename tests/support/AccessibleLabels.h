#pragma once

#include <QAccessible>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

// What a screen reader hears for the labels of a window: a label reads the
// text it shows (with a mnemonic's & dropped and rich text as plain text), so
// a label that shows a value is heard with that value. Header-only: the
// support library itself links no widgets.
namespace AccessibleLabels {

// The text a label shows, as plain text without the mnemonic marker.
inline QString shownText(const QLabel &label)
{
    QString text = label.text();
    if (label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text.at(i);
    }
    return plain;
}

inline QString accessibleName(QLabel &label)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&label);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// One line per label under root (root included) whose accessible name is not
// its shown text: "<objectName or class>: heard "<name>", shows "<text>"".
// A picture label (no text, a pixmap) keeps the name that describes it.
inline QStringList misread(QWidget *root)
{
    QList<QLabel *> labels = root->findChildren<QLabel *>();
    if (auto *self = qobject_cast<QLabel *>(root))
        labels.prepend(self);
    QStringList found;
    for (QLabel *label : labels) {
        if (label->text().isEmpty() && !label->pixmap().isNull())
            continue;
        const QString shown = shownText(*label);
        const QString heard = accessibleName(*label);
        if (heard != shown) {
            const QString name = label->objectName().isEmpty() ? QString::fromLatin1(label->metaObject()->className())
                                                               : label->objectName();
            found << QStringLiteral("%1: heard \"%2\", shows \"%3\"").arg(name, heard, shown);
        }
    }
    return found;
}

} // namespace AccessibleLabels
