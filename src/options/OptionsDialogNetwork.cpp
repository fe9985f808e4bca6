// The options dialog's two background jobs (system-proxy query, network check) and how they report.

#include "options/OptionsDialog.h"

#include "err/CauseText.h"
#include "options/NetworkCheck.h"
#include "options/SystemNetworkSettings.h"
#include "tables/Colors.h"
#include "ui_OptionsDialog.h"
#include "web/HttpChecker.h"
#include "widgets/MessageLine.h"

namespace {

// The system's proxy cannot be asked for on this platform.
constexpr nimbral::gen::Result kSystemProxyUnavailable{5, 70};

constexpr long kProxyAuthenticationRequired = 407;

// The codes, after libcurl's words for what went wrong when there are any: its detailed text of the transfer,
// else its text for the code.
QString resultText(nimbral::gen::Result3 const& r, std::string const& transferError)
{
    std::string const codes = nimbral::gen::toString(r.primary, r.secondary, r.tertiary);
    QString const detail = QString::fromStdString(transferError).trimmed();
    if (!detail.isEmpty())
        return detail + QStringLiteral(" (") + QString::fromStdString(codes) + QStringLiteral(")");
    return QString::fromStdString(nimbral::err::withCause(codes, {r.primary, r.secondary, r.tertiary}));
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
    thisapp::SNetworkCheckOutcome outcome;
    SCheckNetworkConnection const job = m_checkNetworkConnection.get();
    if (!isClosing()) {
        // Nothing comes back only when the dialog closes, and then nothing is shown.
        outcome = m_detachedNetworkCheck.run(m_networkCheck, job.proxy).value_or(thisapp::SNetworkCheckOutcome());
    }
    m_checkNetworkConnection.with([&outcome](SCheckNetworkConnection& record) {
        record.result = outcome.result;
        record.httpStatus = outcome.httpStatus;
        record.transferError = std::move(outcome.transferError);
    });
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
    if (m_checkNetworkThread.isRunning())
        return;
    SCheckNetworkConnection job;
    currentUiProxySettings(job.proxy);
    // The thread may have ended while its finished notice still waits in the queue: the new generation makes
    // that notice stale, so it cannot show this check's record as its own verdict.
    m_checkNetworkConnection.with([&job](SCheckNetworkConnection& record) {
        job.generation = record.generation + 1;
        record = job;
    });
    // The last verdict would read as the answer to this check until its own arrives.
    printNetworkInformationMessage(tr("Checking the network connection..."));
    m_checkNetworkThread.start(0);
}

// The button stays enabled while the check runs (a click then does nothing): disabling the focused button would
// hand the keyboard focus on to the next control, the system proxy settings button.
void COptionsDialog::onUiCheckNetworkConnectionStarted() { }

void COptionsDialog::onUiCheckNetworkConnectionFinished(quint64 generation)
{
    SCheckNetworkConnection const job = m_checkNetworkConnection.get();
    if (generation != job.generation)
        return;
    if (job.result.isOk()) {
        printNetworkSuccessMessage(tr("Internet connection was checked successfully"));
        return;
    }
    // Our explanation before libcurl's English words, so that it stays in view in every language.
    printNetworkErrorMessage(tr("Failed to check network connection.") + networkFailureExplanation(job)
        + QStringLiteral(" ") + tr("Error: %1").arg(resultText(job.result, job.transferError) + QStringLiteral(".")));
}

// What neither the codes nor libcurl's text tell: the status a proxy refused with, and for 407 what it wants.
QString COptionsDialog::networkFailureExplanation(SCheckNetworkConnection const& job) const
{
    if (job.result.primary != nimbral::curl::kProxyRefused)
        return {};
    if (job.httpStatus == kProxyAuthenticationRequired)
        return QStringLiteral(" ") + tr("The proxy asks for a login, or refused the login given (HTTP status 407).");
    return QStringLiteral(" ")
        + tr("The proxy answered with HTTP status %1: it refused the request or could not reach the server.")
              .arg(job.httpStatus);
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
