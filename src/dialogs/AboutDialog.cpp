#include "dialogs/AboutDialog.h"

#include "ui_AboutDialog.h"

#include "dialogs/AboutInfo.h"
#include "dialogs/LinkOpener.h"

#include <QCoreApplication>
#include <QShowEvent>

CAboutDialog::CAboutDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_CAboutDialog)
{
    m_ui->setupUi(this);
    thisapp::setPlainDialogFrame(this, {m_ui->buttonOk});
    connect(m_ui->buttonOk, &QPushButton::clicked, this, &CAboutDialog::onUiButtonOkPressed);
    connect(m_ui->labelEmailUrl, &QLabel::linkActivated, this, &CAboutDialog::onUiSupportEmailClicked);
    thisapp::openLabelLinks(m_ui->labelHomePageUrl);
    thisapp::openLabelLinks(m_ui->labelDonateUrl);
}

CAboutDialog::~CAboutDialog()
{
    delete m_ui;
}

// The base handler is not called: the window manager places the dialog.
void CAboutDialog::showEvent(QShowEvent* /*event*/)
{
    if (!m_firstShow.take())
        return;
    printAbout();
    // The form's size holds the texts; a longer one, in another language, is not cut.
    thisapp::growToShowContents(this);
}

void CAboutDialog::printAbout()
{
    QString const appName = QCoreApplication::applicationName();
    thisapp::showAboutTexts({m_ui->labelVersion, m_ui->labelCopyright, m_ui->labelHomePage, m_ui->labelHomePageUrl,
                                m_ui->labelEmail, m_ui->labelEmailUrl, m_ui->labelDonate, m_ui->labelDonateUrl},
        tr("%1 home page:").arg(appName), tr("Support email:"), tr("Donate to the %1:").arg(appName));
}

void CAboutDialog::onUiButtonOkPressed()
{
    accept();
}

// The link itself is only the address: the mail program gets the address with a subject from here.
void CAboutDialog::onUiSupportEmailClicked(QString const& /*link*/)
{
    thisapp::openLink(thisapp::supportEmailUrl(QCoreApplication::applicationName()));
}
