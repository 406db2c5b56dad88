#pragma once

#include "core/common/EditMasks.h"
#include "core/common/PictureMask.h"

#include <QLineEdit>
#include <QVariant>

#include <functional>
#include <optional>

class DataSet;
class Field;
class FieldLink;
class MessageBoxes;

// A line edit bound to one field, with an optional picture mask.
//
// Text and memo fields take every keystroke at once; other kinds (dates,
// numbers) take the text when it is committed: on leaving, on Enter-as-Tab,
// before the navigator saves, or by commit(). The first change puts the data
// set into edit (its own edit(), so vetoes and the window's confirmation run;
// a refusal puts the field's text back).
//
// A masked edit does not let the focus go while its text does not fit: the
// mask's message is shown through MessageBoxes::error and Esc abandons the
// entry (the field gets back the value it had when the edit was entered). An
// empty text always fits; whether it may stay empty is the mandatory check's
// business.
//
// A text field's size becomes the maximum length, unless the window sets a
// maximum length of its own (before or after binding), which then stays.
class DBEdit : public QLineEdit
{
    Q_OBJECT

public:
    // What happens with a text that does not fit: a hook may replace the
    // message (empty: no message) or accept the text as it is.
    struct MaskError
    {
        QString text;
        QString message;
        bool accept = false;
    };
    using MaskErrorHook = std::function<void(DBEdit &, MaskError &)>;

    explicit DBEdit(MessageBoxes &boxes, QWidget *parent = nullptr);
    ~DBEdit() override;

    void bind(DataSet *dataSet, const QString &fieldName);
    DataSet *dataSet() const;
    Field *field() const;

    // One of the program's masks with its own message.
    void setMask(EditMasks::MaskKind kind);
    // Any picture; an empty message means the standard one.
    void setMask(const PictureMask &mask, const QString &message = QString());
    void clearMask();
    bool hasMask() const { return m_mask.has_value(); }
    const PictureMask *mask() const { return m_mask ? &*m_mask : nullptr; }
    QString maskMessage() const { return m_maskMessage; }
    void setMaskErrorHook(MaskErrorHook hook) { m_maskErrorHook = std::move(hook); }

    // Whether the text fits the mask (true without one, and for an empty text).
    bool fitsMask() const;
    // Checks the text (showing the message when it does not fit or cannot be
    // converted) and writes a pending text into the field. False: the entry
    // stays as typed and the focus should stay.
    bool commit();
    // Back to the value the field had when the edit was entered.
    void abandon();

protected:
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // For subclasses that change the field other than by typing.
    FieldLink &link() const { return *m_link; }
    // Notes the value Esc goes back to, unless an entry is already under way.
    void beginEntry();
    // Shows the field's value; `force` also drops a pending typed text.
    void refresh(bool force = false);
    void refuse(const QString &message);
    bool isTextField() const;

private:
    void linkChanged();
    void onTextEdited(const QString &text);
    std::optional<QVariant> convertedText(QString *problem) const;

    FieldLink *m_link;
    MessageBoxes &m_boxes;
    std::optional<PictureMask> m_mask;
    QString m_maskMessage;
    MaskErrorHook m_maskErrorHook;
    QVariant m_entryValue;  // what Esc goes back to, while m_entryOpen
    QString m_acceptedText; // a misfit the mask-error hook let through
    int m_appliedLimit;     // the limit refresh() last set (QLineEdit's default at first)
    int m_baseLimit;        // the field's size, or the limit the window set
    bool m_windowLimit = false;
    bool m_pending = false;
    bool m_refusing = false;
    bool m_returning = false;
    bool m_entryOpen = false;
};
