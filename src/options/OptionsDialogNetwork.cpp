// The options dialog's two background jobs (system-proxy query, network check) and how they report.

#include "options/OptionsDialog.h"

#include "tables/Colors.h"
#include "options/NetworkCheck.h"
#include "options/SystemNetworkSettings.h"
#include "ui_OptionsDialog.h"

namespace {

// The system's proxy cannot be asked for on this platform.
constexpr nimbral::gen::Result kSystemProxyUnavailable{5, 70};

QString resultText(nimbral::gen::Result3 const& r)
{
    return QString::fromStdString(nimbral::gen::toString(r.primary, r.secondary, r.tertiary));
}

} // namespace

nimbral::gen::Result COptionsDialog::run(unsigned long threadId, long long /*param*/)
{
    if (threadId == kCheckNetworkThreadId)
        runCheckNetworkConnection();
    else if (threadId == kSystemProxyThreadId)
        runQuerySystemProxySettings();
    return {};
}

void COptionsDialog::runCheckNetworkConnection()
{
    if (!isClosing())
        emit notifyCheckNetworkConnectionStarted();
    nimbral::gen::Result3 result;
    if (!isClosing()) {
        NetProxy const proxy = m_checkNetworkConnection.with([](SCheckNetworkConnection& job) { return job.proxy; });
        result = m_networkCheck->check(proxy);
    }
    m_checkNetworkConnection.with([&result](SCheckNetworkConnection& job) { job.result = result; });
    if (!isClosing())
        emit notifyCheckNetworkConnectionFinished();
}

void COptionsDialog::runQuerySystemProxySettings()
{
    if (!isClosing())
        emit notifyQuerySystemProxySettingsStarted();
    bool const closing = isClosing();
    m_systemProxySettings.with([closing](SGetSystemProxySettings& job) {
        if (closing)
            job = SGetSystemProxySettings();
        else
            job.result = kSystemProxyUnavailable;
    });
    if (!isClosing())
        emit notifyQuerySystemProxySettingsFinished();
}

void COptionsDialog::onUiCheckNetworkConnection()
{
    if (m_checkNetworkThread.isRunning())
        return;
    NetProxy proxy;
    currentUiProxySettings(proxy);
    m_checkNetworkConnection.set(SCheckNetworkConnection{proxy, {}});
    m_checkNetworkThread.start(0);
}

void COptionsDialog::onUiCheckNetworkConnectionStarted()
{
    m_ui->buttonCheckConnection->setEnabled(false);
}

void COptionsDialog::onUiCheckNetworkConnectionFinished()
{
    SCheckNetworkConnection const job = m_checkNetworkConnection.get();
    if (job.result.isOk())
        printNetworkSuccessMessage(tr("Internet connection was checked successfully"));
    else
        printNetworkErrorMessage(tr("Failed to check network connection.") + QStringLiteral(" ")
            + tr("Error: %1").arg(resultText(job.result) + QStringLiteral(".")));
    m_ui->buttonCheckConnection->setEnabled(true);
}

void COptionsDialog::onUiQuerySystemProxySettingsStarted()
{
    m_ui->comboBoxProxyConfigType->setEnabled(false);
}

void COptionsDialog::onUiQuerySystemProxySettingsFinished()
{
    SGetSystemProxySettings const job = m_systemProxySettings.get();
    if (job.result.isSet()) {
        printNetworkErrorMessage(tr("Failed to get system proxy settings.") + QStringLiteral(" ")
            + tr("Error: %1").arg(QString::fromStdString(nimbral::gen::toString(job.result)) + QStringLiteral(".")));
    } else {
        m_ui->lineEditProxyAddress->setText(QString::fromStdString(job.proxy.server));
        m_ui->lineEditProxyPort->setText(QString::number(job.proxy.port, 10));
        printNetworkInformationMessage(QString());
    }
    m_ui->comboBoxProxyConfigType->setEnabled(true);
}

bool COptionsDialog::openSystemNetworkSettings()
{
    return thisapp::openSystemNetworkSettings();
}

void COptionsDialog::onUiShowSystemProxySettings()
{
    if (!openSystemNetworkSettings())
        printNetworkErrorMessage(tr("No network settings program of this desktop was found."));
}

void COptionsDialog::printNetworkMessage(QString const& text, QColor const& color)
{
    m_messagePalette.setBrush(QPalette::All, QPalette::Text, QBrush(color, Qt::SolidPattern));
    m_ui->lineEditNetworkLogs->setPalette(m_messagePalette);
    m_ui->lineEditNetworkLogs->setText(text);
}

void COptionsDialog::printNetworkInformationMessage(QString const& text)
{
    printNetworkMessage(text, thisapp::colorInfoText);
}

void COptionsDialog::printNetworkErrorMessage(QString const& text)
{
    printNetworkMessage(text, thisapp::colorErrorText);
}

void COptionsDialog::printNetworkSuccessMessage(QString const& text)
{
    printNetworkMessage(text, thisapp::colorSuccessText);
}
