/*
 * Collects a key and IV as hex text for one encryption or decryption job. The caller picks the
 * mode and sizes with one of the two option setters, may offer bytes with setCryptoKey and
 * setCryptoIv, then shows the dialog; the first show writes those bytes into the fields and checks
 * them. Every edit and every toggle of the rewrite tick rechecks both fields and rewrites the
 * message line. OK stores the field bytes only when both are valid and no output is in the way,
 * while the link stores what is valid and accepts without checks. Temporary copies of field texts
 * and bytes are wiped after use.
 */
#include "dialogs/SetKeyAndIvDialog.h"

#include "ui_SetKeyAndIvDialog.h"

#include "crypto/Names.h"
#include "dialogs/ExistingOutput.h"
#include "dialogs/HexText.h"
#include "dialogs/SecretWipe.h"
#include "tables/Colors.h"
#include "thisapp/FileHelpers.h"
#include "widgets/MessageLine.h"

#include <QShowEvent>

#include <algorithm>

namespace {

// The field's trimmed text as UTF-8; the intermediate copies are wiped, since the text is key material.
std::string trimmedFieldText(QPlainTextEdit const* field)
{
    QString text = field->document()->toPlainText();
    QString trimmed = text.trimmed();
    QByteArray utf8 = trimmed.toUtf8();
    // The returned string is the caller's to wipe; checkField and storeFieldBytes do so.
    std::string result(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    thisapp::internal::wipeSecret(utf8);
    thisapp::internal::wipeSecret(trimmed);
    thisapp::internal::wipeSecret(text);
    return result;
}

void showBytes(QPlainTextEdit* field, std::vector<unsigned char> const& bytes)
{
    QString hex = thisapp::bytesToHexText(bytes);
    // The field keeps its own text; only this copy is wiped.
    field->setPlainText(hex);
    thisapp::internal::wipeSecret(hex);
}

void assignSecret(std::vector<unsigned char>& target, std::vector<unsigned char> const& value)
{
    // The old contents are zeroed before the assignment, which can reuse or free that buffer.
    thisapp::internal::wipeSecret(target);
    target = value;
}

} // namespace

CSetKeyAndIvDialog::CSetKeyAndIvDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_CSetKeyAndIvDialog)
{
    // The palette starts in the info colour; setUpMessageLine and every message call reuse it.
    m_msgPalette.setBrush(QPalette::All, QPalette::Text, QBrush(thisapp::colorInfoText, Qt::SolidPattern));
    m_ui->setupUi(this);
    thisapp::setPlainDialogFrame(this, {m_ui->buttonOk, m_ui->buttonCancel});
    thisapp::setUpMessageLine(m_ui->labelMsg, m_msgPalette);
    // Hex text has no use for a tab character: Tab moves on, from the IV to the key.
    m_ui->plainTextEditKey->setTabChangesFocus(true);
    m_ui->plainTextEditIv->setTabChangesFocus(true);

    connect(m_ui->buttonOk, &QPushButton::clicked, this, &CSetKeyAndIvDialog::onUiOk);
    connect(m_ui->buttonCancel, &QPushButton::clicked, this, &CSetKeyAndIvDialog::onUiCancel);
    connect(m_ui->labelNormalMode, &QLabel::linkActivated, this, &CSetKeyAndIvDialog::onUiSwitchToNormalMode);
    // Each edit of either field, and each toggle of the rewrite tick, runs the full check again.
    connect(m_ui->plainTextEditIv, &QPlainTextEdit::textChanged, this, &CSetKeyAndIvDialog::onUiIvChanged);
    connect(m_ui->plainTextEditKey, &QPlainTextEdit::textChanged, this, &CSetKeyAndIvDialog::onUiKeyChanged);
    connect(m_ui->checkBoxRewrite, &QCheckBox::toggled, this, &CSetKeyAndIvDialog::onUiRewriteToggled);
}

CSetKeyAndIvDialog::~CSetKeyAndIvDialog()
{
    // The key and IV are zeroed before the dialog's memory is freed.
    thisapp::internal::wipeSecret(m_key);
    thisapp::internal::wipeSecret(m_iv);
    delete m_ui;
}

void CSetKeyAndIvDialog::setOptions(SAlg alg, int keySize, int ivSize, bool rewrite)
{
    m_alg = alg;
    // Negative sizes count as 0.
    m_keySize = std::max(keySize, 0);
    m_ivSize = std::max(ivSize, 0);
    m_rewrite = rewrite;
    // Decryption starts from zero bytes of the algorithm's sizes. Encryption starts from empty fields: an all-zero
    // key would pass the check, and a file enciphered with it is open to anyone.
    std::size_t const ivStart = m_encryptMode ? 0 : static_cast<std::size_t>(m_ivSize);
    std::size_t const keyStart = m_encryptMode ? 0 : static_cast<std::size_t>(m_keySize);
    // Example: decrypting with a 32-byte key gives 32 zero bytes, shown at the first show as two
    // lines of 16 "00" pairs.
    assignSecret(m_iv, std::vector<unsigned char>(ivStart, 0));
    assignSecret(m_key, std::vector<unsigned char>(keyStart, 0));
}

void CSetKeyAndIvDialog::setDialogEncryptOptions(SAlg alg, int keySize, int ivSize, bool useSalt, bool rewrite)
{
    // Set before setOptions, which reads it to pick the starting bytes.
    m_encryptMode = true;
    m_useSalt = useSalt;
    setOptions(alg, keySize, ivSize, rewrite);
}

void CSetKeyAndIvDialog::setDialogDecryptOptions(SAlg alg, int keySize, int ivSize, bool rewrite)
{
    m_encryptMode = false;
    setOptions(alg, keySize, ivSize, rewrite);
}

void CSetKeyAndIvDialog::setCryptoKey(std::vector<unsigned char> const& key)
{
    // m_keySize comes from the option setters, so they must run first: with a 32-byte key size, a
    // 16-byte key leaves m_key as it was.
    if (key.size() == static_cast<std::size_t>(m_keySize))
        assignSecret(m_key, key);
}

void CSetKeyAndIvDialog::setCryptoIv(std::vector<unsigned char> const& iv)
{
    if (iv.size() == static_cast<std::size_t>(m_ivSize))
        assignSecret(m_iv, iv);
}

void CSetKeyAndIvDialog::setOutputExists(bool exists)
{
    m_outputExists = exists;
}

std::vector<unsigned char> CSetKeyAndIvDialog::cryptoKey() const
{
    return m_key;
}

std::vector<unsigned char> CSetKeyAndIvDialog::cryptoIv() const
{
    return m_iv;
}

bool CSetKeyAndIvDialog::cryptoUseSalt() const
{
    return m_useSalt;
}

bool CSetKeyAndIvDialog::cryptoRewriteOutputFile() const
{
    return m_rewrite;
}

bool CSetKeyAndIvDialog::isSwitchedToNormalMode() const
{
    return m_switchedToNormal;
}

bool CSetKeyAndIvDialog::checkField(QPlainTextEdit* field, int size, bool isIv, QString& message)
{
    bool valid = false;
    std::string text = trimmedFieldText(field);
    // The text is trimmed first, so a field holding only white space counts as empty.
    if (text.empty()) {
        message += (isIv ? tr("Empty IV.") : tr("Empty key.")) + QLatin1Char(' ');
    } else if (thisapp::checkHexText(text).isSet()) {
        message += (isIv ? tr("Invalid IV: invalid hexadecimal characters.")
                         : tr("Invalid key: invalid hexadecimal characters."))
            + QLatin1Char(' ');
    } else {
        std::vector<unsigned char> bytes;
        // Cannot fail here: the text passed checkHexText just above.
        thisapp::hexTextToBytes(bytes, text);
        int const count = static_cast<int>(bytes.size());
        thisapp::internal::wipeSecret(bytes);
        // Example: "00 11 22" for an IV of 3 bytes is valid; for 4 bytes the message reads
        // "entered 3 bytes".
        valid = count == size;
        if (!valid) {
            QString const count10 = QString::number(count, 10);
            message += (isIv ? tr("Invalid IV size: entered %1 bytes.").arg(count10)
                             : tr("Invalid key size: entered %1 bytes.").arg(count10))
                + QLatin1Char(' ');
        }
    }
    thisapp::internal::wipeSecret(text);
    // Every path colours the field, so an empty or malformed field turns red too.
    setBackgroundColor(field, valid ? thisapp::colorValidBackground : thisapp::colorInvalidBackground);
    return valid;
}

bool CSetKeyAndIvDialog::checkEnteredData()
{
    QString message;
    // The IV goes first, so its complaint leads the message, then the key's, then the refusal.
    bool const ivValid = checkField(m_ui->plainTextEditIv, m_ivSize, true, message);
    bool const keyValid = checkField(m_ui->plainTextEditKey, m_keySize, false, message);
    QString const refused = refusal();
    if (!refused.isEmpty())
        message += refused + QLatin1Char(' ');
    if (message.isEmpty())
        clearMessage();
    else
        printErrorMessage(message);
    // The refusal only adds to the message; onUiOk asks for it again before accepting.
    return ivValid && keyValid;
}

QString CSetKeyAndIvDialog::refusal() const
{
    return thisapp::existingOutputRefusal(staticMetaObject.className(), m_outputExists, *m_ui->checkBoxRewrite);
}

void CSetKeyAndIvDialog::setBackgroundColor(QPlainTextEdit* field, QColor const& color)
{
    if (field == nullptr)
        return;
    // The colour goes in as rgb(r,g,b) in a style sheet that replaces the field's previous one.
    field->setStyleSheet(QStringLiteral("QPlainTextEdit {background-color: rgb(%1,%2,%3)}")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue()));
}

void CSetKeyAndIvDialog::clearMessage()
{
    thisapp::showLineMessage(m_ui->labelMsg, m_msgPalette, thisapp::colorInfoText, QString());
}

void CSetKeyAndIvDialog::printInfoMessage(QString const& text)
{
    thisapp::showLineMessage(m_ui->labelMsg, m_msgPalette, thisapp::colorInfoText, text);
}

void CSetKeyAndIvDialog::printErrorMessage(QString const& text)
{
    thisapp::showLineMessage(m_ui->labelMsg, m_msgPalette, thisapp::colorErrorText, text);
}

void CSetKeyAndIvDialog::printSuccessMessage(QString const& text)
{
    thisapp::showLineMessage(m_ui->labelMsg, m_msgPalette, thisapp::colorSuccessText, text);
}

// Filled at the first show only, so a later show keeps what the user typed. The base handler is not called: the
// window manager places the dialog.
void CSetKeyAndIvDialog::showEvent(QShowEvent* /*event*/)
{
    if (m_firstShow.take())
        fillControls();
}

void CSetKeyAndIvDialog::fillControls()
{
    // Cleared at the fill; only the link sets it.
    m_switchedToNormal = false;
    QString const name = QString::fromStdString(nimbral::crypto::symAlgName(m_alg.alg));
    m_ui->labelIv->setText(tr("Initialization vector (IV), length: %1 bytes (HEX format)").arg(m_ivSize));
    m_ui->labelKey->setText(tr("Key, length: %1 bytes (HEX format)").arg(m_keySize));
    QString info;
    if (m_encryptMode) {
        setWindowTitle(tr("Key and IV to encrypt"));
        info = tr("Remember the name of the encryption algorithm, key and IV. \r\n"
                  "These data will be needed to decrypt the file. \r\n"
                  "Selected cryptographic algorithm: %1.")
                   .arg(name);
        m_ui->checkBoxUseSalt->setVisible(true);
    } else {
        setWindowTitle(tr("Key and IV to decrypt"));
        info = tr("Enter the key and IV to decrypt the file. \r\n"
                  "Selected cryptographic algorithm: %1.")
                   .arg(name);
        m_ui->checkBoxUseSalt->setVisible(false);
    }
    m_ui->checkBoxRewrite->setVisible(true);
    m_ui->checkBoxUseSalt->setChecked(m_useSalt);
    m_ui->checkBoxRewrite->setChecked(m_rewrite);
    m_ui->textEditInfo->setText(info);
    m_ui->labelNormalMode->setVisible(true);
    // The stored bytes as hex: empty for encryption unless the caller supplied some, full-size
    // zero bytes for decryption.
    showBytes(m_ui->plainTextEditIv, m_iv);
    showBytes(m_ui->plainTextEditKey, m_key);
    // Colours both fields and fills the message line before the user types, so an empty or short
    // field shows red at once.
    checkEnteredData();
    // The link's target "#" is not used: onUiSwitchToNormalMode ignores it.
    m_ui->labelNormalMode->setText(thisapp::urlText(tr("Show simple options"), QStringLiteral("#")));
    // The first field of the tab order: typing starts in the IV.
    m_ui->plainTextEditIv->setFocus();
}

void CSetKeyAndIvDialog::storeCheckBoxes()
{
    m_useSalt = m_ui->checkBoxUseSalt->isChecked();
    m_rewrite = m_ui->checkBoxRewrite->isChecked();
}

void CSetKeyAndIvDialog::storeFieldBytes(QPlainTextEdit const* field, int size, std::vector<unsigned char>& target)
{
    std::string text = trimmedFieldText(field);
    // A malformed field leaves target unchanged.
    if (thisapp::checkHexText(text).isOk()) {
        std::vector<unsigned char> bytes;
        thisapp::hexTextToBytes(bytes, text);
        // Bytes of a different length leave target unchanged too.
        if (bytes.size() == static_cast<std::size_t>(size))
            assignSecret(target, bytes);
        thisapp::internal::wipeSecret(bytes);
    }
    thisapp::internal::wipeSecret(text);
}

void CSetKeyAndIvDialog::onUiOk()
{
    m_switchedToNormal = false;
    // The ticks are stored even when OK is refused below.
    storeCheckBoxes();
    // The message line already tells what stands in the way.
    if (!checkEnteredData() || !refusal().isEmpty())
        return;
    // Reached only with both fields valid, so both calls replace m_iv and m_key.
    storeFieldBytes(m_ui->plainTextEditIv, m_ivSize, m_iv);
    storeFieldBytes(m_ui->plainTextEditKey, m_keySize, m_key);
    accept();
}

void CSetKeyAndIvDialog::onUiSwitchToNormalMode(QString const& /*strLink*/)
{
    // No check here: a field that is empty or of the wrong length leaves its stored bytes as they
    // were, and the dialog still accepts.
    m_switchedToNormal = true;
    storeCheckBoxes();
    storeFieldBytes(m_ui->plainTextEditIv, m_ivSize, m_iv);
    storeFieldBytes(m_ui->plainTextEditKey, m_keySize, m_key);
    accept();
}

void CSetKeyAndIvDialog::onUiCancel()
{
    m_switchedToNormal = false;
    // Closing does not accept, so m_key and m_iv keep the values they had before the dialog was
    // shown.
    close();
}

void CSetKeyAndIvDialog::onUiIvChanged()
{
    checkEnteredData();
}

void CSetKeyAndIvDialog::onUiKeyChanged()
{
    checkEnteredData();
}

void CSetKeyAndIvDialog::onUiRewriteToggled(bool /*checked*/)
{
    checkEnteredData();
}
