/*
 * Shows a modal QMessageBox built on the stack and forces plain text on it. It returns the button
 * that exec reports as pressed.
 */
#include "shell/messagebox.h"

namespace voltari {

QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon,
                                           const QString &caption, const QString &text,
                                           QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace voltari
