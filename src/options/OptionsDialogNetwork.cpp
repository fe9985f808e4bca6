// The options dialog's two background jobs (system-proxy query, network check) and how they report.

#include "options/OptionsDialog.h"

#include "options/NetworkCheck.h"
#include "options/SystemNetworkSettings.h"
#include "tables/Colors.h"
#include "ui_OptionsDialog.h"
#include "widgets/MessageLine.h"

namespace {

// The system's proxy cannot be asked for on this platform.
constexpr nimbral::gen::Result kSystemProxyUnavailable{5, 70};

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
    thisapp::SNetworkCheckOutcome outcome;
    SCheckNetworkConnection const job = m_checkNetworkConnection.get();
    if (!isClosing()) {
        // Nothing comes back only when the dialog closes, and then nothing is shown.
        outcome = m_detachedNetworkCheck.run(m_networkCheck, job.proxy).value_or(thisapp::SNetworkCheckOutcome());
    }
    m_checkNetworkConnection.with([&outcome](SCheckNetworkConnection& record) { record.result = outcome.result; });
    if (!isClosing())
        emit notifyCheckNetworkConnectionFinished(job.generation);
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
    if (m_checkNetworkThread->isRunning())
        return;
    SCheckNetworkConnection job;
    currentUiProxySettings(job.proxy);
    // The thread may have ended while its finished notice still waits in the queue: the new generation makes
    // that notice stale, so it cannot show this check's record as its own verdict.
    m_checkNetworkConnection.with([&job](SCheckNetworkConnection& record) {
        job.generation = record.generation + 1;
        record = job;
    });
    // The message line keeps the last verdict until this check's own arrives; the button, off meanwhile, tells
    // that a check runs.
    enableCheckButton(false);
    nimbral::gen::Result const started = startCheckThread();
    if (started.isOk())
        return;
    // No run will report, so nothing else would ever turn the button back on.
    enableCheckButton(true);
    printNetworkErrorMessage(tr("Failed to start the network check.") + QStringLiteral(" ")
        + tr("Error: %1").arg(QString::fromStdString(nimbral::gen::toString(started)) + QStringLiteral(".")));
}

nimbral::gen::Result COptionsDialog::startCheckThread()
{
    // Once its running flag is clear the last run has returned, but its thread may still be ending, and a start
    // in that moment is refused as busy. Waiting for that end is short: nothing of the run is left to do.
    m_checkNetworkThread->wait();
    return m_checkNetworkThread->start(0);
}

// The button went off when the check was started, before its thread ran, so no click falls between the two.
void COptionsDialog::onUiCheckNetworkConnectionStarted() { }

void COptionsDialog::onUiCheckNetworkConnectionFinished(quint64 generation)
{
    SCheckNetworkConnection const job = m_checkNetworkConnection.get();
    // A late notice of an earlier check: the check it would answer for still runs.
    if (generation != job.generation)
        return;
    enableCheckButton(true);
    if (job.result.isOk()) {
        printNetworkSuccessMessage(tr("Internet connection was checked successfully"));
        return;
    }
    printNetworkErrorMessage(tr("Failed to check network connection.") + QStringLiteral(" ")
        + tr("Error: %1").arg(QString::fromStdString(nimbral::gen::toString(job.result)) + QStringLiteral(".")));
}

// While a check runs its button is off, so a second click cannot seem to start a check whose verdict is then the
// first one's. A focused button that goes off would pass the keyboard on to the next control, the system proxy
// settings button; the focus is let go instead and handed back with the verdict, unless the user moved it.
void COptionsDialog::enableCheckButton(bool enable)
{
    QPushButton* button = m_ui->buttonCheckConnection;
    if (!enable) {
        m_checkHadFocus = focusWidget() == button;
        if (m_checkHadFocus)
            button->clearFocus();
        button->setEnabled(false);
        return;
    }
    button->setEnabled(true);
    if (m_checkHadFocus && focusWidget() == nullptr)
        button->setFocus(Qt::OtherFocusReason);
    m_checkHadFocus = false;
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
    // As a link no program opens: the tab's message line keeps the network check's verdict.
    (void)openSystemNetworkSettings();
}

void COptionsDialog::printNetworkMessage(QString const& text, QColor const& color)
{
    thisapp::showLineMessage(m_ui->labelNetworkLogs, m_messagePalette, color, text);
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
