/*
 * Declares the shortcut list dialog, which owns its generated form and fills it at the first show.
 */
#pragma once

#include "dialogs/DialogFrame.h"

#include <QDialog>

class Ui_CkeyboardShortcutInfoDialog;
class QShowEvent;

// A read-only list of the main window's keyboard shortcuts.
class CkeyboardShortcutInfoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CkeyboardShortcutInfoDialog(QWidget* parent = nullptr);
    ~CkeyboardShortcutInfoDialog() override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onUiButtonOkPressed();

private:
    QString shortcutListHtml() const;

    // Created in the constructor and deleted in the destructor.
    Ui_CkeyboardShortcutInfoDialog* m_ui;
    thisapp::CFirstShowFlag m_firstShow;
};
