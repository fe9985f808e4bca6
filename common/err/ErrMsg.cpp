/*
 * Gives CErrMsg its texts: program codes (category 5) map through a fixed table of English strings
 * that are marked for Qt translation and translated on lookup, errno values (category 1) go to the
 * system's description, and every other category reports no text. The secret kind set at
 * construction changes one entry only: the header mismatch code 4003 blames a key and IV instead
 * of a password. Each lookup scans the whole table; its entries are not in code order and each
 * code appears once.
 */
#include "err/ErrMsg.h"

#include "err/SystemErrorText.h"

#include <QObject>
#include <QString>

namespace thisapp {

namespace {

// One table entry: a program code and its untranslated English text.
struct SCodeText
{
    int code;
    // Points to the literal that QT_TRANSLATE_NOOP yields unchanged; the macro only marks it for
    // the translation extractor, and translation happens later in QObject::tr.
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
    {213,
        QT_TRANSLATE_NOOP(
            "QObject", "The existing output file must be read and written in place and cannot be opened for both")},
    {214, QT_TRANSLATE_NOOP("QObject", "Another job or program kept the output file locked for more than a minute")},
    {224, QT_TRANSLATE_NOOP("QObject", "Another program kept the output file locked for more than a minute")},
    {215,
        QT_TRANSLATE_NOOP("QObject",
            "Writing the output file failed and its old contents could not be put back; they are in the backup copy "
            "beside it")},
    {225,
        QT_TRANSLATE_NOOP("QObject",
            "Another program wrote into the output file while it was being written; its old contents were put back")},
    {216, QT_TRANSLATE_NOOP("QObject", "The output file cannot be written")},
    {217, QT_TRANSLATE_NOOP("QObject", "The output path ends with a slash and names a folder, not a file")},
    {218,
        QT_TRANSLATE_NOOP("QObject",
            "The output path leads to a file through an open descriptor (/dev/fd, /proc/.../fd); name the file "
            "itself")},
    {219,
        QT_TRANSLATE_NOOP(
            "QObject", "The output path passes through another user's folder or file in a shared folder")},
    {220,
        QT_TRANSLATE_NOOP("QObject",
            "The folder the output path starts from cannot be checked: it has no path from the root (it may have been "
            "deleted); give the output's full path")},
    {221,
        QT_TRANSLATE_NOOP(
            "QObject", "Another job is writing the output file right now; start this one once it has finished")},
    {223,
        QT_TRANSLATE_NOOP("QObject",
            "Another program has locked the output file for writing; start this job once it has released it")},
    {222,
        QT_TRANSLATE_NOOP("QObject",
            "The input file says it is empty but has contents, as files under /proc do; copy it to an "
            "ordinary file first")},
    {226,
        QT_TRANSLATE_NOOP(
            "QObject", "Another program holds the input file and did not release it when asked; try again later")},
    {227,
        QT_TRANSLATE_NOOP(
            "QObject", "Another program holds the output file and did not release it when asked; try again later")},
    {1004, QT_TRANSLATE_NOOP("QObject", "Operation was stopped")},
    {3001, QT_TRANSLATE_NOOP("QObject", "The connection check failed inside the program")},
    {4000, QT_TRANSLATE_NOOP("QObject", "Failed to calculate data hash")},
    {4001, QT_TRANSLATE_NOOP("QObject", "Failed to calculate data hash")},
    {4002, QT_TRANSLATE_NOOP("QObject", "Failed to calculate data hash")},
    // Only the header check of a decryption gives 4003, and a wrong password or algorithm is its usual cause; a job
    // given a key and IV has its own words below.
    {4003, QT_TRANSLATE_NOOP("QObject", "Wrong password or algorithm, or the file is damaged")},
    {4004, QT_TRANSLATE_NOOP("QObject", "Corrupted data")},
    {4005, QT_TRANSLATE_NOOP("QObject", "Corrupted data")},
    {4006, QT_TRANSLATE_NOOP("QObject", "Cryptographic engine is not initialized")},
};

constexpr int CategorySystem = 1;
constexpr int CategoryProgram = 5;
// The header check's code, the only one whose text depends on the secret.
constexpr int CodeHeaderMismatch = 4003;
// Stands in for the table's 4003 text when the job was given a key and IV; it is marked like the
// table entries so it is translated with them.
constexpr char const* kWrongKeyText
    = QT_TRANSLATE_NOOP("QObject", "Wrong key, IV or algorithm, or the file is damaged");

// The English text of a program code, or null when the table has none.
char const* programText(int code, CErrMsg::ESecret secret)
{
    // Checked before the scan because the table also holds 4003 and the scan would return its
    // password wording. E.g. code 4003 with ESecret::Key gives kWrongKeyText; with Password it
    // gives "Wrong password or algorithm, or the file is damaged".
    if (code == CodeHeaderMismatch && secret == CErrMsg::ESecret::Key)
        return kWrongKeyText;
    // Linear search; no code appears twice, so the first match is the only one and entry order
    // does not matter.
    for (auto const& entry : CodeTexts) {
        if (entry.code == code)
            return entry.text;
    }
    // A code the table lacks, e.g. 205 or 4007, gets no text.
    return nullptr;
}

} // namespace

// True only with a text in out. An unknown category 5 code leaves out untouched; category 1 always
// overwrites out, emptying it when the system has no text; any other category, errno category 3
// included, leaves out untouched and answers false.
bool CErrMsg::message(int category, int code, std::string& out) const
{
    if (category == CategoryProgram) {
        char const* text = programText(code, m_secret);
        if (text == nullptr)
            return false;
        // QObject::tr looks the English text up in the "QObject" context and returns it unchanged
        // when no translation is installed; the result is converted to UTF-8 for the std::string.
        out = QObject::tr(text).toUtf8().toStdString();
        return true;
    }
    if (category != CategorySystem)
        return false;
    out = nimbral::err::systemErrorText(code);
    // An empty system text answers false, so the caller goes on to the next record or the default
    // instead of showing a blank message.
    return !out.empty();
}

} // namespace thisapp
