#pragma once

#include "dialogs/DialogFrame.h"

#include <QDialog>

class Ui_CAboutDialog;
class QShowEvent;

// The application's name and version, the copyright line and the maker's links.
class CAboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDialog(QWidget* parent = nullptr);
    ~CAboutDialog() override;

    void printAbout();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onUiButtonOkPressed();
    void onUiSupportEmailClicked(QString const& link);

private:
    Ui_CAboutDialog* m_ui;
    thisapp::CFirstShowFlag m_firstShow;
};
