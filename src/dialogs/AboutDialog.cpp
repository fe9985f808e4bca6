#include "dialogs/AboutDialog.h"

#include "ui_AboutDialog.h"

#include "dialogs/AboutInfo.h"
#include "thisapp/FileHelpers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QShowEvent>

CAboutDialog::CAboutDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_CAboutDialog)
{
    m_ui->setupUi(this);
    thisapp::setPlainDialogFrame(this, {m_ui->buttonOk});
    connect(m_ui->buttonOk, &QPushButton::clicked, this, &CAboutDialog::onUiButtonOkPressed);
    connect(m_ui->labelEmailUrl, &QLabel::linkActivated, this, &CAboutDialog::onUiSupportEmailClicked);
}

CAboutDialog::~CAboutDialog()
{
    delete m_ui;
}

void CAboutDialog::showEvent(QShowEvent* /*event*/)
{
    if (m_firstShow.take())
        printAbout();
}

void CAboutDialog::printAbout()
{
    QString const appName = QCoreApplication::applicationName();
    m_ui->labelVersion->setText(appName + QStringLiteral(" v") + QCoreApplication::applicationVersion());
    m_ui->labelCopyright->setText(thisapp::aboutCopyrightText());
    m_ui->labelHomePage->setText(tr("%1 home page:").arg(appName));
    QString const homePage = thisapp::aboutHomePageAddress();
    m_ui->labelHomePageUrl->setText(thisapp::urlText(homePage, homePage));
    m_ui->labelEmail->setText(tr("Support email:"));
    QString const email = thisapp::aboutSupportEmailAddress();
    m_ui->labelEmailUrl->setText(thisapp::urlText(email, email));
    m_ui->labelDonate->setText(tr("Donate to the %1:").arg(appName));
    QString const donate = thisapp::aboutDonateAddress();
    m_ui->labelDonateUrl->setText(thisapp::urlText(donate, donate));
}

void CAboutDialog::onUiButtonOkPressed()
{
    accept();
}

// The link itself is only the address: the mail program gets the address with a subject from here.
void CAboutDialog::onUiSupportEmailClicked(QString const& /*link*/)
{
    QDesktopServices::openUrl(thisapp::supportEmailUrl());
}
