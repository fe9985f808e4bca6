/*
 * Builds the main window's message-line text from values a CWindowMessage only stores, wording it
 * when text() is called, so the language selected at that moment decides the wording. text() takes
 * the main part first: a progress report, a failure worded by CErrMsg, or a window text with its
 * counts filled in. It then appends the output notices and after them the side-file sentences. The
 * builder methods only store values, while translation, locale formatting and placeholder filling
 * all happen in the private text helpers.
 */
#include "mainwindow/WindowMessage.h"

#include "err/ErrMsg.h"
#include "i18n/SelectedLanguage.h"
#include "thisapp/SideFilesText.h"
#include "thisapp/SizeText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QStringList>

namespace {

// The context of every window text; it matches the context that progressText marks with
// QT_TRANSLATE_NOOP, so those strings find their translations.
constexpr char kContext[] = "CMainWindow";

QString translated(char const* source)
{
    return QCoreApplication::translate(kContext, source);
}

QString sideFilesTranslated(char const* source)
{
    return QCoreApplication::translate(thisapp::kSideFilesContext, source);
}

// The locale's short date and time with the seconds added, so that backups made within one minute are told apart.
QString timeToTheSecond(QLocale const& locale, std::time_t time)
{
    // A short format that already shows seconds is kept; otherwise each "mm" becomes "mm:ss", so
    // "HH:mm" turns into "HH:mm:ss".
    QString clock = locale.timeFormat(QLocale::ShortFormat);
    if (!clock.contains(QLatin1String("ss")))
        clock.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return locale.toString(QDateTime::fromSecsSinceEpoch(qint64(time)),
        locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + clock);
}

QString sideFileValue(QLocale const& locale, thisapp::SNoticeValue const& value)
{
    switch (value.kind) {
    case thisapp::SNoticeValue::EKind::Size:
        // As the file details write it, so one file's size reads the same in both.
        return QString::fromStdString(thisapp::sizeText(value.bytes));
    case thisapp::SNoticeValue::EKind::Time:
        return timeToTheSecond(locale, value.time);
    // Text values, and any kind the switch does not name, are passed on as the driver gave them,
    // untranslated.
    case thisapp::SNoticeValue::EKind::Text:
        break;
    }
    return QString::fromStdString(value.text);
}

} // namespace

CWindowMessage::CWindowMessage(char const* source)
    : m_source(source)
{ }

// Counts are applied in order, one per QString::arg in mainText; progress and failure messages
// never use them.
CWindowMessage& CWindowMessage::arg(std::uint64_t count)
{
    m_args.push_back(count);
    return *this;
}

// The source is kept so that mainText can hand its translation to CErrMsg as the wording to fall
// back on.
CWindowMessage CWindowMessage::failure(
    char const* source, nimbral::gen::Result2 const& result, thisapp::CErrMsg::ESecret secret)
{
    CWindowMessage message(source);
    message.m_failure = true;
    message.m_result = result;
    message.m_secret = secret;
    return message;
}

// m_source stays null here, which does not matter because mainText checks m_isProgress first.
CWindowMessage CWindowMessage::progress(SProgress const& progress)
{
    CWindowMessage message;
    message.m_isProgress = true;
    message.m_progress = progress;
    return message;
}

CWindowMessage& CWindowMessage::withSideFiles(thisapp::SSideFiles const& found)
{
    m_sideFiles = found;
    return *this;
}

CWindowMessage& CWindowMessage::withOutputNotices(std::vector<thisapp::EOutputNotice> const& notices)
{
    m_outputNotices = notices;
    return *this;
}

QString CWindowMessage::text() const
{
    QString text = mainText();
    // Each part that is not empty follows the text with a period and a space: "Saved", "A." and
    // "B." give "Saved. A. B.", and with no main text the first part opens the text.
    for (QString const& more : {outputNoticesText(), sideFilesText()}) {
        if (more.isEmpty())
            continue;
        // A text that already ends with a period gets only the space.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
            text += QLatin1Char('.');
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + more;
    }
    return text;
}

QString CWindowMessage::outputNoticesText() const
{
    QStringList sentences;
    // Each notice becomes one translated sentence; an empty list gives an empty string, which
    // text() skips.
    for (thisapp::EOutputNotice const notice : m_outputNotices)
        sentences << QCoreApplication::translate(thisapp::kOutputNoticeContext, thisapp::outputNoticeText(notice));
    return sentences.join(QLatin1Char(' '));
}

// The driver's sentences, translated, with sizes and times in the selected language's format.
QString CWindowMessage::sideFilesText() const
{
    QLocale const locale = nimbral::i18n::selectedLocale();
    QStringList sentences;
    // Each sentence's values are formatted first, then put into the sentence's translated wording
    // by fillPlaceholders.
    for (thisapp::SNoticeSentence const& sentence : thisapp::sideFilesSentences(m_sideFiles)) {
        std::vector<std::string> values;
        for (thisapp::SNoticeValue const& value : sentence.values)
            values.push_back(sideFileValue(locale, value).toStdString());
        sentences << QString::fromStdString(
            thisapp::fillPlaceholders(sideFilesTranslated(sentence.source).toStdString(), values));
    }
    return sentences.join(QLatin1Char(' '));
}

QString CWindowMessage::mainText() const
{
    if (m_isProgress)
        return progressText();
    // A default message that is not a progress report has no main text, so text() returns only the
    // notices and side-file sentences.
    if (m_source == nullptr)
        return QString();
    if (m_failure) {
        std::string message;
        // The third Result is empty, so only the primary and secondary codes of m_result take
        // part.
        thisapp::CErrMsg(m_secret).buildMessage(
            translated(m_source).toStdString(), m_result.primary, m_result.secondary, nimbral::gen::Result{}, message);
        return QString::fromStdString(message);
    }
    QString text = translated(m_source);
    // Each count fills the lowest-numbered %n still left in the text.
    for (std::uint64_t const count : m_args)
        text = text.arg(QString::number(qulonglong(count)));
    return text;
}

QString CWindowMessage::progressText() const
{
    // While the output waits for a lock, the wait text is shown instead of the saving percentage.
    if (m_progress.saving && m_progress.waitingFor)
        return QCoreApplication::translate(
            thisapp::kOutputNoticeContext, thisapp::outputWaitText(*m_progress.waitingFor));
    if (m_progress.saving) {
        QLocale const locale = nimbral::i18n::selectedLocale();
        // One decimal, in the selected locale: 42.5 shows as "42,5" in a locale with a decimal
        // comma.
        return translated(QT_TRANSLATE_NOOP("CMainWindow", "Saving the output file: %1%"))
            .arg(locale.toString(double(m_progress.percent), 'f', 1));
    }
    QString const name = QString::fromStdString(m_progress.algName) + QStringLiteral(". ");
    // Before an estimate exists, the message shows a fixed zero and no remaining time.
    if (!m_progress.estimated)
        return name + translated(QT_TRANSLATE_NOOP("CMainWindow", "0.000% processed."));
    QString const processed = translated(QT_TRANSLATE_NOOP("CMainWindow", "%1% processed"))
                                  .arg(QString::asprintf("%.3f", double(m_progress.percent)));
    QString remaining;
    // Larger units are dropped while they are zero: 0 h 5 min 7 s gives "5 minutes 7 seconds", and
    // 0 h 0 min gives seconds alone.
    if (m_progress.hours != 0) {
        remaining = translated(QT_TRANSLATE_NOOP("CMainWindow", "Remaining time: %1 hours %2 minutes %3 seconds"))
                        .arg(qulonglong(m_progress.hours))
                        .arg(qulonglong(m_progress.minutes))
                        .arg(qulonglong(m_progress.seconds));
    } else if (m_progress.minutes != 0) {
        remaining = translated(QT_TRANSLATE_NOOP("CMainWindow", "Remaining time: %1 minutes %2 seconds"))
                        .arg(qulonglong(m_progress.minutes))
                        .arg(qulonglong(m_progress.seconds));
    } else {
        remaining = translated(QT_TRANSLATE_NOOP("CMainWindow", "Remaining time: %1 seconds"))
                        .arg(qulonglong(m_progress.seconds));
    }
    return name + processed + QStringLiteral(". ") + remaining + QStringLiteral(". ");
}
