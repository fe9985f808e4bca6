// The options dialog's two background jobs (system-proxy query, network check) and how they report.

#include "options/OptionsDialog.h"

#include "err/CauseText.h"
#include "options/NetworkCheck.h"
#include "options/ProxyLoginText.h"
#include "options/SystemNetworkSettings.h"
#include "tables/Colors.h"
#include "ui_OptionsDialog.h"
#include "web/HttpChecker.h"
#include "widgets/MessageLine.h"

namespace {

// The system's proxy cannot be asked for on this platform.
constexpr nimbral::gen::Result kSystemProxyUnavailable{5, 70};

constexpr long kProxyAuthenticationRequired = 407;
constexpr std::int32_t kCurlCategory = 50;

// The codes, after libcurl's words for what went wrong when there are any: its detailed text of the transfer,
// else its text for the code.
QString resultText(nimbral::gen::Result3 const& r, std::string const& transferError)
{
    std::string const codes = nimbral::gen::toString(r.primary, r.secondary, r.tertiary);
    QString const detail = QString::fromStdString(transferError).trimmed();
    if (!detail.isEmpty())
        return detail + QStringLiteral(" (") + QString::fromStdString(codes) + QStringLiteral(")");
    return QString::fromStdString(
        nimbral::err::withCause(codes, {r.primary, r.secondary, r.tertiary}, nimbral::err::EReader::User));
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
    // The last verdict would read as the answer to this check until its own arrives.
    printNetworkInformationMessage(tr("Checking the network connection..."));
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
    // The settings checked are named: the fields may have been edited since, and the verdict is not theirs.
    QString const checked = QStringLiteral(" ") + checkedSettingsText(job.proxy);
    if (job.result.isOk()) {
        printNetworkSuccessMessage(tr("Internet connection was checked successfully") + QStringLiteral(".") + checked);
        return;
    }
    // Our explanation before libcurl's English words, so that every language says what went wrong.
    QString const explanation = networkFailureExplanation(job);
    printNetworkErrorMessage(tr("Failed to check network connection.")
        + (explanation.isEmpty() ? QString() : QStringLiteral(" ") + explanation) + QStringLiteral(" ")
        + tr("Error: %1").arg(resultText(job.result, job.transferError) + QStringLiteral(".")) + checked);
}

// The way the check went out, with the proxy's address as libcurl was given it; never its login or password.
QString COptionsDialog::checkedSettingsText(NetProxy const& proxy) const
{
    if (!nimbral::curl::usesProxy(proxy))
        return tr("Checked directly, without a proxy.");
    return tr("Checked through the proxy %1.")
        .arg(QString::fromStdString(thisapp::proxyAddressWithoutLogin(nimbral::curl::curlProxyText(proxy))));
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

// What neither the codes nor libcurl's text tell the user, in the user's language: for a proxy's refusal its status
// and, for 407, what it wants; for a failed transfer what kind of failure it was. Empty for our own codes.
QString COptionsDialog::networkFailureExplanation(SCheckNetworkConnection const& job) const
{
    nimbral::gen::Result const primary = job.result.primary;
    if (primary.category != kCurlCategory)
        return {};
    if (primary == nimbral::curl::kProxyRefused) {
        if (job.httpStatus == kProxyAuthenticationRequired)
            return tr("The proxy asks for a login, or refused the login given (HTTP status 407).");
        return tr("The proxy answered with HTTP status %1: it refused the request or could not reach the server.")
            .arg(job.httpStatus);
    }
    switch (primary.code) {
    case CURLE_OPERATION_TIMEDOUT:
        return tr("The server or the proxy did not answer in time.");
    case CURLE_COULDNT_CONNECT:
        return tr("The server or the proxy refused the connection or could not be reached.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return tr("The name of the server could not be found.");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return tr("The name of the proxy could not be found.");
    default:
        return tr("The request did not go through.");
    }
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
