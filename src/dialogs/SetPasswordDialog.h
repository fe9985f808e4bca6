#pragma once

#include "crypto/Alg.h"
#include "dialogs/DialogFrame.h"

#include <QDialog>
#include <QPalette>
#include <QString>

class Ui_CSetPasswordDialog;
class QShowEvent;

// Asks for the password of one encryption or decryption job; in encrypt mode it can ask twice and compares the
// two entries on every keystroke. The password field hides what is typed unless the caller asks to show it.
class CSetPasswordDialog : public QDialog
{
    Q_OBJECT

public:
    using SAlg = nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg>;

    explicit CSetPasswordDialog(QWidget* parent = nullptr);
    ~CSetPasswordDialog() override;

    // Set before the dialog is shown: the first show reads them.
    void setDialogEncryptOptions(
        SAlg alg, bool useSalt, bool rewrite, bool showAdvanced, bool showPassword, bool requireConfirm);
    void setDialogDecryptOptions(SAlg alg, bool rewrite, bool showAdvanced, bool showPassword);
    // Whether something is at the job's output path: OK then needs the rewrite tick, and says so while it is off.
    void setOutputExists(bool exists);

    bool isSwitchedToAdvancedMode() const;
    bool cryptoUseSalt() const;
    bool cryptoRewriteOutputFile() const;
    // The password exactly as typed (not trimmed); empty unless the dialog closed through OK or the link.
    QString cryptoPassword() const;

    // Compares the two fields; on a mismatch the message line says so, else it shows what OK would still refuse.
    bool checkConfirmPassword();

    void printInfoMessage(QString const& text);
    void printSuccessMessage(QString const& text);
    void printErrorMessage(QString const& text);
    void clearMessage();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onUiOk();
    void onUiCancel();
    void onUiSwitchToAdvancedMode(QString const& strLink);
    void onUiPasswordChanged(QString const& strText);
    void onUiConfirmPasswordChanged(QString const& strText);
    void onUiRewriteToggled(bool checked);

private:
    // The controls from the options the caller set; at the first show only.
    void fillControls();
    void storeChoices();
    void acceptWithPassword();
    bool confirmationRequired() const;
    // An output in the way while the rewrite tick is off, in the main window's words for it; empty otherwise.
    QString refusal() const;
    // The refusal on the message line, or an empty line when there is none.
    void showRefusal();
    // The message line from the fields and the tick as they stand.
    void refreshMessage();

    Ui_CSetPasswordDialog* m_ui;
    QPalette m_msgPalette;
    thisapp::CFirstShowFlag m_firstShow;
    SAlg m_alg;
    bool m_encryptMode = true;
    QString m_password;
    bool m_useSalt = false;
    bool m_rewrite = false;
    bool m_showAdvanced = true;
    bool m_showPassword = false;
    bool m_requireConfirm = true;
    bool m_switchedToAdvanced = false;
    bool m_outputExists = false;
};
