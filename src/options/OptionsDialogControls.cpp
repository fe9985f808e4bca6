// The options dialog's reactions to single controls: proxy fields, output folder, delete confirmation, file-name
// samples, the about page and its two links.

#include "options/OptionsDialog.h"

#include "dialogs/AboutInfo.h"
#include "dialogs/LinkOpener.h"
#include "thisapp/FileHelpers.h"
#include "thisapp/OutputFileName.h"
#include "ui_OptionsDialog.h"
#include "widgets/FileDialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

const std::string kSampleInputName = "MyFile.txt";

struct SFileNameControls
{
    QCheckBox* addExt;
    QCheckBox* addSuffix;
    QCheckBox* addPrefix;
    QCheckBox* addDate;
    QLineEdit* ext;
    QLineEdit* suffix;
    QLineEdit* prefix;
    QLineEdit* sample;
};

std::string checkedText(QCheckBox const* box, QLineEdit const* edit)
{
    return box->isChecked() ? edit->text().trimmed().toStdString() : std::string();
}

void printFileNameExample(SFileNameControls const& c)
{
    std::string const prefix = checkedText(c.addPrefix, c.prefix);
    std::string const suffix = checkedText(c.addSuffix, c.suffix);
    std::string const ext = checkedText(c.addExt, c.ext);
    std::string name;
    if (c.addDate->isChecked()) {
        QDate const today = QDate::currentDate();
        name = thisapp::generateOutputFilePathWithDate(kSampleInputName, prefix, suffix, ext,
            static_cast<std::uint16_t>(today.year()), static_cast<std::uint16_t>(today.month()),
            static_cast<std::uint16_t>(today.day()));
    } else {
        name = thisapp::generateOutputFilePath(kSampleInputName, prefix, suffix, ext);
    }
    c.sample->setText(QString::fromStdString(name));
}

} // namespace

bool COptionsDialog::currentUiProxySelectType(EProxySelectType& type) const
{
    QComboBox const* combo = m_ui->comboBoxProxyConfigType;
    if (combo->count() == 0 || combo->currentIndex() < 0)
        return false;
    QVariant const data = combo->currentData();
    if (!data.isValid())
        return false;
    switch (data.toInt()) {
    case nimbral::web::NoProxy:
        type = nimbral::web::NoProxy;
        return true;
    case nimbral::web::SystemProxy:
        type = nimbral::web::SystemProxy;
        return true;
    case nimbral::web::ManualProxy:
        type = nimbral::web::ManualProxy;
        return true;
    default:
        return false;
    }
}

void COptionsDialog::currentUiProxySettings(NetProxy& proxy) const
{
    proxy = NetProxy();
    proxy.server = m_ui->lineEditProxyAddress->text().trimmed().toStdString();
    bool isNumber = false;
    int const port = m_ui->lineEditProxyPort->text().trimmed().toInt(&isNumber, 10);
    proxy.port = isNumber ? port : 0;
    proxy.login = m_ui->lineEditProxyLogin->text().trimmed().toStdString();
    proxy.password = m_ui->lineEditProxyPassword->text().trimmed().toStdString();
}

void COptionsDialog::updateProxyUiControls()
{
    EProxySelectType type = nimbral::web::NoProxy;
    if (!currentUiProxySelectType(type))
        return;
    bool const manual = type == nimbral::web::ManualProxy;
    bool const system = type == nimbral::web::SystemProxy;
    if (system) {
        // The system's proxy fills these when its query answers.
        m_ui->lineEditProxyAddress->clear();
        m_ui->lineEditProxyPort->clear();
    }
    m_ui->lineEditProxyAddress->setEnabled(manual);
    m_ui->lineEditProxyPort->setEnabled(manual);
    m_ui->lineEditProxyLogin->setEnabled(manual || system);
    m_ui->lineEditProxyPassword->setEnabled(manual || system);
}

void COptionsDialog::onUiProxySelectTypeChanged(int /*index*/)
{
    EProxySelectType type = nimbral::web::NoProxy;
    if (currentUiProxySelectType(type) && type == nimbral::web::SystemProxy && !m_systemProxyThread.isRunning())
        m_systemProxyThread.start(0);
    updateProxyUiControls();
}

QString COptionsDialog::chooseDirectory(QString const& caption, QString const& startDir)
{
    return thisapp::chooseFolder(this, caption, startDir);
}

void COptionsDialog::onUiOpenDefaultOutputDir()
{
    QString const dir = chooseDirectory(tr("Default output directory"), m_options.outputDirPath).trimmed();
    if (!dir.isEmpty())
        m_ui->lineEditDefaultOutputDir->setText(dir);
}

void COptionsDialog::onUiDeleteSourceFileAfterEncryptionChanged(int /*state*/)
{
    m_ui->checkBoxConfirmDeleteSourceFile->setEnabled(m_ui->checkBoxDeleteSourceFile->isChecked());
}

void COptionsDialog::onUiLanguageChanged(int /*index*/)
{
    printFileNameExampleToEncrypt();
}

void COptionsDialog::printFileNameExampleToEncrypt()
{
    Ui_COptionsDialog* ui = m_ui;
    printFileNameExample({ui->checkBoxAddExtForEnc, ui->checkBoxAddSuffixForEnc, ui->checkBoxAddPrefixForEnc,
        ui->checkBoxAddDateForEnc, ui->lineEditAddExtForEnc, ui->lineEditAddSuffixForEnc, ui->lineEditAddPrefixForEnc,
        ui->lineEditSampleForEnc});
}

void COptionsDialog::printFileNameExampleToDecrypt()
{
    Ui_COptionsDialog* ui = m_ui;
    printFileNameExample({ui->checkBoxAddExtForDec, ui->checkBoxAddSuffixForDec, ui->checkBoxAddPrefixForDec,
        ui->checkBoxAddDateForDec, ui->lineEditAddExtForDec, ui->lineEditAddSuffixForDec, ui->lineEditAddPrefixForDec,
        ui->lineEditSampleForDec});
}

void COptionsDialog::onUiEncFileNameAddExtChanged(int)
{
    printFileNameExampleToEncrypt();
}
void COptionsDialog::onUiEncFileNameAddSuffixChanged(int)
{
    printFileNameExampleToEncrypt();
}
void COptionsDialog::onUiEncFileNameAddPrefixChanged(int)
{
    printFileNameExampleToEncrypt();
}
void COptionsDialog::onUiEncFileNameAddDateChanged(int)
{
    printFileNameExampleToEncrypt();
}
void COptionsDialog::onUiEncFileNameExtChanged(QString const&)
{
    printFileNameExampleToEncrypt();
}
void COptionsDialog::onUiEncFileNameSuffixChanged(QString const&)
{
    printFileNameExampleToEncrypt();
}
void COptionsDialog::onUiEncFileNamePrefixChanged(QString const&)
{
    printFileNameExampleToEncrypt();
}
void COptionsDialog::onUiDecFileNameAddExtChanged(int)
{
    printFileNameExampleToDecrypt();
}
void COptionsDialog::onUiDecFileNameAddSuffixChanged(int)
{
    printFileNameExampleToDecrypt();
}
void COptionsDialog::onUiDecFileNameAddPrefixChanged(int)
{
    printFileNameExampleToDecrypt();
}
void COptionsDialog::onUiDecFileNameAddDateChanged(int)
{
    printFileNameExampleToDecrypt();
}
void COptionsDialog::onUiDecFileNameExtChanged(QString const&)
{
    printFileNameExampleToDecrypt();
}
void COptionsDialog::onUiDecFileNameSuffixChanged(QString const&)
{
    printFileNameExampleToDecrypt();
}
void COptionsDialog::onUiDecFileNamePrefixChanged(QString const&)
{
    printFileNameExampleToDecrypt();
}

void COptionsDialog::onUiViewLogFileClicked(QString const& /*link*/)
{
    if (m_appLogFilePath.isEmpty())
        return;
    QString const folder = QFileInfo(m_appLogFilePath).absolutePath();
    if (!QDir(folder).exists())
        return;
    // A file URL built from the path itself, so a folder name holding '#' or '?' still names that folder.
    thisapp::openLink(QUrl::fromLocalFile(folder));
}

void COptionsDialog::onUiSupportEmailClicked(QString const& /*link*/)
{
    thisapp::openLink(thisapp::supportEmailUrl(QCoreApplication::applicationName()));
}

void COptionsDialog::printAbout()
{
    QString const appName = QCoreApplication::applicationName();
    thisapp::showAboutTexts({m_ui->labelVersion, m_ui->labelCopyright, m_ui->labelHomePage, m_ui->labelHomePageUrl,
                                m_ui->labelEmail, m_ui->labelEmailUrl, m_ui->labelDonate, m_ui->labelDonateUrl},
        tr("%1 home page:").arg(appName), tr("Support email:"), tr("Donate to the %1:").arg(appName));
}
