#pragma once

#include <QMessageBox>
#include <QString>

namespace voltari {

// The application title: the caption of every message box.
QString AppTitle();

// A modal message box with plain text; returns the button pressed.
QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon,
                                           const QString &caption, const QString &text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok);

} // namespace voltari
