// The language box: re-captions the login window and the main window from the caption table.
#include "service/pas_frmlogin.h"

#include "shell/language.h"
#include "shell/pas_comm.h"
#include "shell/pas_mainfrm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

namespace voltari {

namespace {

// Writes a caption to whatever kind of control carries the name.
void setCaption(QObject *target, const QString &text)
{
    if (auto *menu = qobject_cast<QMenu *>(target))
        menu->setTitle(text);
    else if (auto *action = qobject_cast<QAction *>(target))
        action->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(target))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(target))
        button->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(target))
        group->setTitle(text);
    else if (auto *combo = qobject_cast<QComboBox *>(target)) {
        // A drop-down list shows only its own items: the text selects the matching one.
        const int index = combo->findText(text, Qt::MatchExactly);
        if (index >= 0) {
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(index);
        }
    }
}

void setColumnHeader(QWidget *window, const char *name, int column, const QString &text)
{
    auto *view = window->findChild<QAbstractItemView *>(QLatin1String(name));
    if (view && view->model())
        view->model()->setHeaderData(column, Qt::Horizontal, text, Qt::DisplayRole);
}

void applyRow(const CaptionRow &row, QWidget *window, const QString &text)
{
    switch (row.kind) {
    case CaptionKind::Title:
        window->setWindowTitle(text);
        break;
    case CaptionKind::Text:
        // Menus and actions are not always widgets of the window: search every child object.
        if (QObject *target = window->findChild<QObject *>(QLatin1String(row.target)))
            setCaption(target, text);
        break;
    case CaptionKind::ColumnHeader:
        setColumnHeader(window, row.target, row.column, text);
        break;
    }
}

} // namespace

void Tfrmlogin::langChange()
{
    const int index = lang->currentIndex();
    if (index < 0)
        return;
    const int code = LanguageCodeForIndex(index);
    Session().LanguageCode.store(code);

    QWidget *main = frmmain();
    for (const CaptionRow &row : CaptionTable()) {
        const QString text = CaptionText(row, code);
        switch (row.window) {
        case CaptionWindow::Application:
            SetAppTitle(text);
            break;
        case CaptionWindow::Login:
            applyRow(row, this, text);
            break;
        case CaptionWindow::Main:
            if (main)
                applyRow(row, main, text);
            break;
        }
    }
}

void Tfrmlogin::langDblClick()
{
    {
        const QSignalBlocker quiet(lang);
        lang->setCurrentIndex(LanguageIndexAfterDoubleClick(lang->currentIndex()));
    }
    langChange();
}

} // namespace voltari
