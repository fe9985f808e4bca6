#include "dialogs/SetPasswordDialog.h"

#include "ui_SetPasswordDialog.h"

#include "crypto/Names.h"
#include "dialogs/ExistingOutput.h"
#include "dialogs/SecretWipe.h"
#include "tables/Colors.h"
#include "thisapp/FileHelpers.h"
#include "widgets/MessageLine.h"

#include <QShowEvent>

CSetPasswordDialog::CSetPasswordDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_CSetPasswordDialog)
{
    m_msgPalette.setBrush(QPalette::All, QPalette::Text, QBrush(thisapp::colorInfoText, Qt::SolidPattern));
    m_ui->setupUi(this);
    thisapp::setPlainDialogFrame(this, {m_ui->buttonOk, m_ui->buttonCancel});
    thisapp::setUpMessageLine(m_ui->labelMsg, m_msgPalette);

    connect(m_ui->buttonOk, &QPushButton::clicked, this, &CSetPasswordDialog::onUiOk);
    connect(m_ui->buttonCancel, &QPushButton::clicked, this, &CSetPasswordDialog::onUiCancel);
    connect(m_ui->labelAdvancedMode, &QLabel::linkActivated, this, &CSetPasswordDialog::onUiSwitchToAdvancedMode);
    connect(m_ui->lineEditPassword, &QLineEdit::textChanged, this, &CSetPasswordDialog::onUiPasswordChanged);
    connect(
        m_ui->lineEditConfirmPassword, &QLineEdit::textChanged, this, &CSetPasswordDialog::onUiConfirmPasswordChanged);
    connect(m_ui->checkBoxRewrite, &QCheckBox::toggled, this, &CSetPasswordDialog::onUiRewriteToggled);
}

CSetPasswordDialog::~CSetPasswordDialog()
{
    // Once a field lets go of its text, the copy taken here is the last holder and can be overwritten.
    for (QLineEdit* field : {m_ui->lineEditPassword, m_ui->lineEditConfirmPassword}) {
        QString text = field->text();
        field->blockSignals(true);
        field->clear();
        thisapp::internal::wipeSecret(text);
    }
    thisapp::internal::wipeSecret(m_password);
    delete m_ui;
}

void CSetPasswordDialog::setDialogEncryptOptions(
    SAlg alg, bool useSalt, bool rewrite, bool showAdvanced, bool showPassword, bool requireConfirm)
{
    m_alg = alg;
    m_encryptMode = true;
    m_useSalt = useSalt;
    m_rewrite = rewrite;
    m_showAdvanced = showAdvanced;
    m_showPassword = showPassword;
    m_requireConfirm = requireConfirm;
}

void CSetPasswordDialog::setDialogDecryptOptions(SAlg alg, bool rewrite, bool showAdvanced, bool showPassword)
{
    m_alg = alg;
    m_encryptMode = false;
    m_rewrite = rewrite;
    m_showAdvanced = showAdvanced;
    m_showPassword = showPassword;
}

void CSetPasswordDialog::setOutputExists(bool exists)
{
    m_outputExists = exists;
}

bool CSetPasswordDialog::isSwitchedToAdvancedMode() const
{
    return m_switchedToAdvanced;
}

bool CSetPasswordDialog::cryptoUseSalt() const
{
    return m_useSalt;
}

bool CSetPasswordDialog::cryptoRewriteOutputFile() const
{
    return m_rewrite;
}

QString CSetPasswordDialog::cryptoPassword() const
{
    return m_password;
}

bool CSetPasswordDialog::checkConfirmPassword()
{
    QString const password = m_ui->lineEditPassword->text();
    QString const confirmation = m_ui->lineEditConfirmPassword->text();
    if (password == confirmation) {
        showRefusal();
        return true;
    }
    // Only the lengths are shown, never the texts themselves.
    QString const lengths = password.size() == confirmation.size()
        ? tr("Password length: %1").arg(password.size())
        : tr("Password length: %1/%2").arg(password.size()).arg(confirmation.size());
    printErrorMessage(tr("The passwords do not match.") + QStringLiteral(" ") + lengths);
    return false;
}

void CSetPasswordDialog::printInfoMessage(QString const& text)
{
    thisapp::showLineMessage(m_ui->labelMsg, m_msgPalette, thisapp::colorInfoText, text);
}

void CSetPasswordDialog::printSuccessMessage(QString const& text)
{
    thisapp::showLineMessage(m_ui->labelMsg, m_msgPalette, thisapp::colorSuccessText, text);
}

void CSetPasswordDialog::printErrorMessage(QString const& text)
{
    thisapp::showLineMessage(m_ui->labelMsg, m_msgPalette, thisapp::colorErrorText, text);
}

void CSetPasswordDialog::clearMessage()
{
    thisapp::showLineMessage(m_ui->labelMsg, m_msgPalette, thisapp::colorInfoText, QString());
}

// The options are read here, at the first show, so callers set them between construction and exec(). The dialog
// keeps the form's size; a message that wraps grows it as far as the message needs. The base handler is not called:
// the window manager places the dialog.
void CSetPasswordDialog::showEvent(QShowEvent* /*event*/)
{
    if (m_firstShow.take())
        fillControls();
}

void CSetPasswordDialog::fillControls()
{
    m_switchedToAdvanced = false;
    QString const name = QString::fromStdString(nimbral::crypto::symAlgName(m_alg.alg));
    QString info;
    if (m_encryptMode) {
        setWindowTitle(tr("Password to encrypt"));
        info = tr("Remember the name of the encryption algorithm and password. \r\n"
                  "These data will be needed to decrypt the file. \r\n"
                  "Selected cryptographic algorithm: %1.")
                   .arg(name);
        m_ui->checkBoxUseSalt->setVisible(true);
        m_ui->checkBoxRewrite->setVisible(true);
        m_ui->lineEditPassword->setVisible(true);
        m_ui->labelPassword->setVisible(true);
        m_ui->labelConfirmPassword->setVisible(m_requireConfirm);
        m_ui->lineEditConfirmPassword->setVisible(m_requireConfirm);
    } else {
        setWindowTitle(tr("Password to decrypt"));
        info = tr("Enter the password to decrypt the file. \r\n"
                  "Selected cryptographic algorithm: %1.")
                   .arg(name);
        m_ui->checkBoxUseSalt->setVisible(false);
        m_ui->checkBoxRewrite->setVisible(true);
        m_ui->lineEditPassword->setVisible(true);
        m_ui->labelPassword->setVisible(true);
        m_ui->lineEditConfirmPassword->setVisible(false);
        m_ui->labelConfirmPassword->setVisible(false);
    }
    m_ui->checkBoxUseSalt->setChecked(m_useSalt);
    m_ui->checkBoxRewrite->setChecked(m_rewrite);
    m_ui->lineEditPassword->setText(QString());
    m_ui->lineEditConfirmPassword->setText(QString());
    m_ui->textEditInfo->setText(info);
    m_ui->labelAdvancedMode->setVisible(m_showAdvanced);
    QLineEdit::EchoMode const echo = m_showPassword ? QLineEdit::Normal : QLineEdit::Password;
    m_ui->lineEditPassword->setEchoMode(echo);
    m_ui->lineEditConfirmPassword->setEchoMode(echo);
    m_ui->labelAdvancedMode->setText(thisapp::urlText(tr("Show advanced options"), QStringLiteral("#")));
    // An output in the way is told before the user types, with what to do about it.
    refreshMessage();
    // Typing starts in the password field, so no keystroke of the password goes elsewhere.
    m_ui->lineEditPassword->setFocus();
}

void CSetPasswordDialog::storeChoices()
{
    m_useSalt = m_ui->checkBoxUseSalt->isChecked();
    m_rewrite = m_ui->checkBoxRewrite->isChecked();
}

// The password is copied out of the field only when the dialog is about to accept, so a refused or cancelled
// entry leaves no copy in the dialog.
void CSetPasswordDialog::acceptWithPassword()
{
    thisapp::internal::wipeSecret(m_password);
    m_password = m_ui->lineEditPassword->text();
    // A buffer of its own, so the destructor can overwrite it whatever the field does with its text.
    m_password.detach();
    accept();
}

bool CSetPasswordDialog::confirmationRequired() const
{
    return m_requireConfirm && m_encryptMode;
}

QString CSetPasswordDialog::refusal() const
{
    return thisapp::existingOutputRefusal(staticMetaObject.className(), m_outputExists, *m_ui->checkBoxRewrite);
}

void CSetPasswordDialog::showRefusal()
{
    QString const refused = refusal();
    if (refused.isEmpty())
        clearMessage();
    else
        printErrorMessage(refused);
}

void CSetPasswordDialog::refreshMessage()
{
    if (confirmationRequired())
        checkConfirmPassword();
    else
        showRefusal();
}

void CSetPasswordDialog::onUiOk()
{
    m_switchedToAdvanced = false;
    storeChoices();
    if (confirmationRequired() && !checkConfirmPassword())
        return;
    // A file encrypted under an empty password opens for anyone; one made that way can still be decrypted.
    if (m_encryptMode && m_ui->lineEditPassword->text().isEmpty()) {
        printErrorMessage(tr("An empty password would let anyone open the file; enter a password"));
        return;
    }
    if (!refusal().isEmpty()) {
        showRefusal();
        return;
    }
    acceptWithPassword();
}

void CSetPasswordDialog::onUiCancel()
{
    m_switchedToAdvanced = false;
    close();
}

void CSetPasswordDialog::onUiSwitchToAdvancedMode(QString const& /*strLink*/)
{
    m_switchedToAdvanced = true;
    storeChoices();
    acceptWithPassword();
}

void CSetPasswordDialog::onUiPasswordChanged(QString const& /*strText*/)
{
    refreshMessage();
}

void CSetPasswordDialog::onUiConfirmPasswordChanged(QString const& /*strText*/)
{
    refreshMessage();
}

void CSetPasswordDialog::onUiRewriteToggled(bool /*checked*/)
{
    refreshMessage();
}
