/*
 * Converts between QVariant values and the text forms QSettings writes for them in INI files, and
 * never decodes the QDataStream forms. textOfValue picks a form by the value's type. valueOfText
 * recognises a form by its prefix and closing ')', and otherwise keeps the text. valueOfList
 * applies the same reading to the items of a comma list.
 */
#include "settings/IniValues.h"

#include <QDataStream>
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace nimbral::settings::ini {

namespace {

// The arguments of "@Rect(1 2 3 4)" and its kind, from the '(' at open on, split at each space (an empty argument
// between two spaces included).
QStringList splitArguments(QString const& text, int open)
{
    QStringList arguments;
    QString argument;
    for (int i = open + 1; i < text.size(); ++i) {
        QChar const ch = text.at(i);
        if (ch == QLatin1Char(')')) {
            // The ')' adds the last argument, so "@Size(10 20)" read from index 5 gives "10" and
            // "20".
            arguments.append(argument);
        } else if (ch == QLatin1Char(' ')) {
            arguments.append(argument);
            argument.clear();
        } else {
            argument.append(ch);
        }
    }
    return arguments;
}

// The value of "@Rect(...)", "@Size(...)" or "@Point(...)" with the right number of arguments; none otherwise
// (the text is then taken as it stands).
std::optional<QVariant> geometryOfText(QString const& text)
{
    if (text.startsWith(QLatin1String("@Rect("))) {
        // Index 5 is the '(' of "@Rect(" and "@Size("; "@Point(" has it at 6.
        QStringList const a = splitArguments(text, 5);
        // With any other count the caller keeps the text as it stands; a non-numeric argument
        // reads as 0 through toInt.
        if (a.size() == 4)
            return QVariant(QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()));
    } else if (text.startsWith(QLatin1String("@Size("))) {
        QStringList const a = splitArguments(text, 5);
        if (a.size() == 2)
            return QVariant(QSize(a[0].toInt(), a[1].toInt()));
    } else if (text.startsWith(QLatin1String("@Point("))) {
        QStringList const a = splitArguments(text, 6);
        if (a.size() == 2)
            return QVariant(QPoint(a[0].toInt(), a[1].toInt()));
    }
    return std::nullopt;
}

// These are the two forms Qt decodes through QDataStream, and valueOfText leaves them undecoded.
bool isStreamedForm(QString const& text)
{
    return text.startsWith(QLatin1String("@Variant(")) || text.startsWith(QLatin1String("@DateTime("));
}

// Streams the value with a fixed QDataStream version, Qt_5_6 for a date and time and Qt_4_0 for
// everything else, and wraps the bytes as Latin-1 characters.
QString streamedText(QVariant const& value)
{
    bool const dateTime = value.userType() == QMetaType::QDateTime;
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        stream << value;
    }
    return QLatin1String(dateTime ? "@DateTime(" : "@Variant(") + QString::fromLatin1(bytes.constData(), bytes.size())
        + QLatin1Char(')');
}

} // namespace

bool isUndecoded(QVariant const& value)
{
    return value.userType() == qMetaTypeId<SUndecodedValue>();
}

QString textOfValue(QVariant const& value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        // Every byte, a NUL included, as one Latin-1 character.
        QByteArray const bytes = value.toByteArray();
        return QLatin1String("@ByteArray(") + QString::fromLatin1(bytes.constData(), bytes.size()) + QLatin1Char(')');
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QKeySequence: {
        QString const text = value.toString();
        // A NUL forces the "@String(...)" form. Otherwise a leading '@' is doubled, so "@home" is
        // written "@@home".
        if (text.contains(QChar::Null))
            return QLatin1String("@String(") + text + QLatin1Char(')');
        // A leading '@' would be read as one of the forms above.
        return text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
    }
    case QMetaType::QRect: {
        QRect const r = value.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        QSize const s = value.toSize();
        return QString::asprintf("@Size(%d %d)", s.width(), s.height());
    }
    case QMetaType::QPoint: {
        QPoint const p = value.toPoint();
        return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    default:
        return streamedText(value);
    }
}

std::optional<QVariant> valueOfText(QString const& text)
{
    if (!text.startsWith(QLatin1Char('@')))
        return QVariant(text);
    // All the wrapped forms end in ')'. Text that does not, or that matches none of them, falls
    // through to the '@@' rule below.
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QVariant(text.midRef(11, text.size() - 12).toLatin1());
        if (text.startsWith(QLatin1String("@String(")))
            return QVariant(text.mid(8, text.size() - 9));
        // None tells the caller that Qt would decode this value through QDataStream.
        if (isStreamedForm(text))
            return std::nullopt;
        if (std::optional<QVariant> geometry = geometryOfText(text))
            return geometry;
        if (text == QLatin1String("@Invalid()"))
            return QVariant();
    }
    // A doubled '@' loses one. Any other '@' text, such as "@Size(1)" with one argument, stays as
    // it stands.
    if (text.startsWith(QLatin1String("@@")))
        return QVariant(text.mid(1));
    return QVariant(text);
}

std::optional<QVariant> valueOfList(QStringList const& items)
{
    QStringList texts = items;
    for (QString& text : texts) {
        if (!text.startsWith(QLatin1Char('@')))
            continue;
        // Only a doubled '@' is undone in place. A lone "@" is one character, so it takes the
        // value path below.
        if (text.size() >= 2 && text.at(1) == QLatin1Char('@')) {
            text.remove(0, 1);
            continue;
        }
        // An item in one of the '@' forms: every item is read as a value of its own.
        QVariantList values;
        values.reserve(items.size());
        // Every item is read again from items, including ones already undoubled in texts, because
        // valueOfText undoes "@@" itself. For example, ["@Size(1 2)", "x"] gives QSize(1, 2) and
        // "x".
        for (QString const& item : items) {
            std::optional<QVariant> value = valueOfText(item);
            if (!value)
                return std::nullopt;
            values.append(*value);
        }
        return QVariant(values);
    }
    // No item began with a single '@', so ["@@a", "b"] becomes the string list ["@a", "b"].
    return QVariant(texts);
}

} // namespace nimbral::settings::ini
