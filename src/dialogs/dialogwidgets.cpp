/*
 * Builds the account windows' controls at fixed geometry, sets their captions by object name and
 * runs a submission around a blocking request. FieldGrid places label and edit rows top-down,
 * ApplyCaptions finds controls by the names those builders assigned, and RunSubmission shows the
 * reply's message before deciding whether the dialog accepts.
 */
#include "dialogs/dialogwidgets.h"

#include "shell/appicon.h"
#include "shell/language.h"
#include "shell/messagebox.h"
#include "shell/pas_comm.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace voltari {

Qt::WindowFlags AccountDialogFlags(bool stayOnTop)
{
    // No minimise or maximise hint is set, so the frame shows only the title, system menu and
    // close button.
    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (stayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

QLabel *NewFieldLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit *NewEdit(QWidget *parent, const char *name, bool masked)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (masked) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    }
    return edit;
}

QPushButton *NewButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Auto-default off stops a focused button from becoming the dialog's default, so Enter does
    // not press it.
    button->setAutoDefault(false);
    return button;
}

void FieldGrid::add(QLabel *&label, const char *labelName, const QString &text, QLineEdit *&edit,
                    const char *editName, bool masked)
{
    // The top is read before the count rises: with firstRow 20 and rowStep 30, rows sit at 20, 50
    // and 80.
    const int top = nextTop();
    ++m_rows;
    label = NewFieldLabel(m_parent, labelName, text);
    label->setGeometry(m_layout.labelLeft, top, m_layout.labelWidth, m_layout.rowHeight);
    edit = NewEdit(m_parent, editName, masked);
    edit->setGeometry(m_layout.editLeft, top, m_layout.editWidth, m_layout.rowHeight);
    label->setBuddy(edit);
}

void CentreOnScreen(QWidget *window)
{
    if (const QScreen *screen = window->screen()) {
        // Frame geometry includes the title bar, so the whole window, not just its client area, is
        // centred; without a screen nothing moves.
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

void ApplyCaptions(QWidget *window, std::span<const DialogCaption> captions, int languageCode)
{
    for (const DialogCaption &caption : captions) {
        // The Traditional source is used only when a row supplies one; otherwise DisplayText gets
        // the Simplified text.
        const bool ownSource = languageCode == LanguageTraditional && caption.traditionalSource;
        const QString text = DisplayText(
            languageCode, caption.english,
            ownSource ? caption.traditionalSource : caption.simplified);
        const QLatin1String target(caption.target);
        if (target.isEmpty()) {
            window->setWindowTitle(text);
        } else if (auto *label = window->findChild<QLabel *>(target)) {
            label->setText(text);
        } else if (auto *button = window->findChild<QAbstractButton *>(target)) {
            button->setText(text);
        } else if (auto *group = window->findChild<QGroupBox *>(target)) {
            group->setTitle(text);
        }
    }
}

void ShowAccountWarning(QWidget *parent, const MessagePair &message)
{
    ShowMessageBox(parent, QMessageBox::Warning, AppTitle(),
                   message.text(Session().LanguageCode.load()));
}

void RunSubmission(QDialog *window, QPushButton *submit,
                   const std::function<AccountReplyView()> &request)
{
    QWidget *focus = window->focusWidget();
    submit->setEnabled(false);
    const AccountReplyView view = request();
    QCoreApplication::processEvents();
    submit->setEnabled(true);
    if (focus)
        focus->setFocus();
    // The message box appears for success too, before the window is accepted.
    ShowAccountWarning(window, view.message);
    if (view.closes)
        window->accept();
}

} // namespace voltari
