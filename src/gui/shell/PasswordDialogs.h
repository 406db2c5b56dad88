#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The parts the two password dialogs share.
namespace PasswordDialogs {

// A masked edit named `name`, the buddy of `label` and named after its text.
QLineEdit *passwordEdit(const QString &name, QLabel *label, QWidget *parent);
// OK (the default) and Cancel, right-aligned in the returned row.
QHBoxLayout *okCancelRow(QWidget *parent, QPushButton **ok, QPushButton **cancel);

} // namespace PasswordDialogs
