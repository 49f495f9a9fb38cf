#pragma once

// Pieces the account windows share: how their controls are made, captions applied,
// messages shown, and a submission run.

#include "dialogs/accountcaptions.h"
#include "dialogs/accountexchange.h"

#include <Qt>

#include <functional>
#include <span>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace voltari {

// Single border, system menu only.
Qt::WindowFlags AccountDialogFlags(bool stayOnTop);

QLabel *NewFieldLabel(QWidget *parent, const char *name, const QString &text);
QLineEdit *NewEdit(QWidget *parent, const char *name, bool masked);
QPushButton *NewButton(QWidget *parent, const char *name, const QString &text);

// Rows of label + edit pairs at fixed positions.
class FieldGrid {
public:
    struct Layout {
        int labelLeft;
        int labelWidth;
        int editLeft;
        int editWidth;
        int rowHeight;
        int firstRow;
        int rowStep;
    };
    FieldGrid(QWidget *parent, const Layout &layout) : m_parent(parent), m_layout(layout) {}

    // Adds the next row; its label is the edit's buddy.
    void add(QLabel *&label, const char *labelName, const QString &text, QLineEdit *&edit,
             const char *editName, bool masked);
    // Top of the row that would come next.
    int nextTop() const { return m_layout.firstRow + m_rows * m_layout.rowStep; }

private:
    QWidget *m_parent;
    Layout m_layout;
    int m_rows = 0;
};

// Centres the window on its screen.
void CentreOnScreen(QWidget *window);

// Sets the window caption and the named controls' texts by the display rule.
void ApplyCaptions(QWidget *window, std::span<const DialogCaption> captions, int languageCode);

// A warning box with the application title, in the session's language.
void ShowAccountWarning(QWidget *parent, const MessagePair &message);

// Runs the request with the submit button disabled, lets window messages be processed
// once (clicks that queued up meanwhile meet a disabled button), then shows the reply's
// message and closes the window when the reply says so.
void RunSubmission(QDialog *window, QPushButton *submit,
                   const std::function<AccountReplyView()> &request);

} // namespace voltari
