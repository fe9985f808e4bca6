#include "thisapp/FileDetails.h"

#include "i18n/SelectedLanguage.h"
#include "thisapp/SizeText.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <QRegularExpression>

namespace thisapp {

namespace {

QString line(QString const& label, QString const& value)
{
    return label + QLatin1Char(' ') + value;
}

// The selected language's order of day, month and year and its clock, with the four-digit year and the seconds
// that its short form leaves out in some languages ("12/13/26 8:58 PM").
QString dateFormat(QLocale const& locale)
{
    QString date = locale.dateFormat(QLocale::ShortFormat);
    QRegularExpression const twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    date.replace(twoDigitYear, QStringLiteral("yyyy"));
    // The long clock has the seconds, and a time zone that the details leave out.
    QString clock = locale.timeFormat(QLocale::LongFormat);
    QRegularExpression const timeZone(QStringLiteral("\\s*(?<![A-Za-z'])t+(?![A-Za-z'])\\s*"));
    clock.replace(timeZone, QStringLiteral(" "));
    return date + QLatin1Char(' ') + clock.trimmed();
}

// The format of a language, worked out once per language and thread: the file dialog asks for one date in every
// cell it paints.
QString cachedDateFormat(QLocale const& locale)
{
    thread_local QHash<QString, QString> formats;
    QString const language = locale.name();
    auto known = formats.constFind(language);
    if (known == formats.constEnd())
        known = formats.insert(language, dateFormat(locale));
    return known.value();
}

bool isShown(QDateTime const& time)
{
    return time.isValid() && !time.isNull();
}

void appendOwnerLine(QString& text, QFileInfo const& info)
{
    if (!info.owner().isEmpty())
        text += line(QObject::tr("Owner:"), info.owner()) + QLatin1Char('\n');
}

// What QFileInfo::created() answered before it was deprecated: the birth time where the file system keeps one,
// else the last status change.
QDateTime createdTime(QFileInfo const& info)
{
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.metadataChangeTime();
}

// The details write dates one way in every language.
void appendDateLine(QString& text, QString const& label, QDateTime const& time)
{
    if (isShown(time))
        text += line(label, time.toString(Qt::TextDate)) + QLatin1Char('\n');
}

void appendCreatedLine(QString& text, QFileInfo const& info)
{
    appendDateLine(text, QObject::tr("Created:"), createdTime(info));
}

void appendPermissionsLine(QString& text, QFileInfo const& info)
{
    text += line(QObject::tr("File permissions:"), permissionsText(info));
}

QString sizeLine(QString const& label, std::uint64_t size)
{
    return line(label, QString::fromStdString(sizeText(size))) + QLatin1Char('\n');
}

} // namespace

QString dateText(QDateTime const& time)
{
    QLocale const locale = nimbral::i18n::selectedLocale();
    return locale.toString(time, cachedDateFormat(locale));
}

QString permissionsText(QFileInfo const& info)
{
    struct SFlag
    {
        QFileDevice::Permission permission;
        char letter;
    };
    static constexpr SFlag kFlags[] = {
        {QFileDevice::ReadOwner, 'r'},
        {QFileDevice::WriteOwner, 'w'},
        {QFileDevice::ExeOwner, 'x'},
        {QFileDevice::ReadGroup, 'r'},
        {QFileDevice::WriteGroup, 'w'},
        {QFileDevice::ExeGroup, 'x'},
        {QFileDevice::ReadOther, 'r'},
        {QFileDevice::WriteOther, 'w'},
        {QFileDevice::ExeOther, 'x'},
    };
    const QFileDevice::Permissions permissions = info.permissions();
    QString text(QLatin1Char('-'));
    for (const SFlag& flag : kFlags)
        text += QLatin1Char(permissions.testFlag(flag.permission) ? flag.letter : '-');
    return text;
}

QString inputFileDetails(QString const& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QObject::tr("File not found");
    QString text;
    if (info.isFile())
        text += sizeLine(QObject::tr("File size:"), static_cast<std::uint64_t>(info.size()));
    appendOwnerLine(text, info);
    appendCreatedLine(text, info);
    appendDateLine(text, QObject::tr("Last modified:"), info.lastModified());
    appendDateLine(text, QObject::tr("Last read:"), info.lastRead());
    appendPermissionsLine(text, info);
    return text;
}

QString outputFileDetails(QString const& path, long long processed)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    QString text;
    if (info.size() > 0)
        text += sizeLine(QObject::tr("File size:"), static_cast<std::uint64_t>(info.size()));
    else if (processed > 0)
        text += sizeLine(QObject::tr("Processed bytes:"), static_cast<std::uint64_t>(processed));
    appendOwnerLine(text, info);
    appendCreatedLine(text, info);
    appendPermissionsLine(text, info);
    return text;
}

QString outputFileDetails(QString const& path)
{
    return outputFileDetails(path, 0);
}

} // namespace thisapp
