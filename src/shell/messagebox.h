#pragma once

#include "shell/language.h" // AppTitle(), the caption of every message box

#include <QMessageBox>
#include <QString>

namespace voltari {

// A modal message box with plain text; returns the button pressed.
QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon,
                                           const QString &caption, const QString &text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok);

} // namespace voltari
