#include "err/ErrMsg.h"

#include "err/CauseText.h"

#include <QObject>
#include <QString>

#include <utility>

namespace thisapp {

namespace {

struct SCodeText
{
    int code;
    char const* text;
};

// Translation context "QObject", as QObject::tr looks them up.
constexpr SCodeText CodeTexts[] = {
    {8, QT_TRANSLATE_NOOP("QObject", "Object busy")},
    {17, QT_TRANSLATE_NOOP("QObject", "Data stream not defined")},
    {40, QT_TRANSLATE_NOOP("QObject", "File name not defined")},
    {41, QT_TRANSLATE_NOOP("QObject", "File not found")},
    {42, QT_TRANSLATE_NOOP("QObject", "Open file failed")},
    {43, QT_TRANSLATE_NOOP("QObject", "Get file size failed")},
    {45, QT_TRANSLATE_NOOP("QObject", "Reading file failed")},
    {60, QT_TRANSLATE_NOOP("QObject", "Reading data stream failed")},
    {200, QT_TRANSLATE_NOOP("QObject", "Input file name not defined")},
    {201, QT_TRANSLATE_NOOP("QObject", "Input file not found")},
    {202, QT_TRANSLATE_NOOP("QObject", "Output file name not defined")},
    {203, QT_TRANSLATE_NOOP("QObject", "Output file not found")},
    {206, QT_TRANSLATE_NOOP("QObject", "Output file name matches the name of the input file")},
    {207, QT_TRANSLATE_NOOP("QObject", "The input is a folder, a device or a pipe, not a file")},
    {208, QT_TRANSLATE_NOOP("QObject", "Output file already exists")},
    {209, QT_TRANSLATE_NOOP("QObject", "Failed to save the output file to disk")},
    {210, QT_TRANSLATE_NOOP("QObject", "Failed to move the output file into place")},
    {211, QT_TRANSLATE_NOOP("QObject", "No program is reading from the output pipe")},
    {212, QT_TRANSLATE_NOOP("QObject", "The output file was removed or replaced by another file during the operation")},
    {213, QT_TRANSLATE_NOOP("QObject", "Failed to open the existing output file for writing")},
    {214, QT_TRANSLATE_NOOP("QObject", "Another operation is writing the output file")},
    {1004, QT_TRANSLATE_NOOP("QObject", "Operation was stopped")},
    {4000, QT_TRANSLATE_NOOP("QObject", "Failed to calculate data hash")},
    {4001, QT_TRANSLATE_NOOP("QObject", "Failed to calculate data hash")},
    {4002, QT_TRANSLATE_NOOP("QObject", "Failed to calculate data hash")},
    // Only the header check of a decryption gives 4003, and a wrong password or algorithm is its usual cause.
    {4003, QT_TRANSLATE_NOOP("QObject", "Wrong password or algorithm, or the file is damaged")},
    {4004, QT_TRANSLATE_NOOP("QObject", "Corrupted data")},
    {4005, QT_TRANSLATE_NOOP("QObject", "Corrupted data")},
    {4006, QT_TRANSLATE_NOOP("QObject", "Cryptographic engine is not initialized")},
};

constexpr int CategoryProgram = 5;

} // namespace

bool CErrMsg::isCauseCategory(int category) const
{
    return nimbral::err::isCauseCategory(category);
}

std::string CErrMsg::joinedWithCause(std::string const& what, std::string const& cause) const
{
    // French puts a no-break space before the colon: the separator belongs to the language, not to the builder.
    return QObject::tr("%1: %2").arg(QString::fromStdString(what), QString::fromStdString(cause)).toStdString();
}

std::string CErrMsg::codesText(std::string const& codes) const
{
    return QObject::tr("(error: %1)").arg(QString::fromStdString(codes)).toStdString();
}

bool CErrMsg::message(int category, int code, std::string& out) const
{
    if (category == CategoryProgram) {
        for (auto const& entry : CodeTexts) {
            if (entry.code == code) {
                out = QObject::tr(entry.text).toUtf8().toStdString();
                return true;
            }
        }
        return false;
    }
    if (!isCauseCategory(category))
        return false;
    std::string text = nimbral::err::causeText({category, code});
    if (text.empty())
        return false;
    out = std::move(text);
    return true;
}

} // namespace thisapp
