// The settings file's reader and writer. Whatever the file holds:
// - a text with no value left undecoded reads through the store as it reads through Qt's own INI format;
// - what the writer writes reads back to the same keys (a second write is the same text), and every undecoded value
//   keeps its text.
#include "FuzzSupport.h"

#include "settings/AppSettings.h"
#include "settings/IniFormat.h"
#include "settings/IniValues.h"

#include <QDebug>
#include <QFile>
#include <QSettings>
#include <QString>

#include <cstdio>
#include <functional>
#include <string>

namespace ini = nimbral::settings::ini;

namespace {

std::string contentsOf(QStringList const& keys, std::function<QVariant(QString const&)> const& valueOf)
{
    std::string text;
    for (QString const& key : keys) {
        QVariant const value = valueOf(key);
        QString shown;
        QDebug(&shown) << value;
        text += key.toStdString() + "\t" + shown.toStdString() + "\n";
    }
    return text;
}

// Qt's own reader and the store's, each on a file of its own name: QSettings keeps what it read of a file by name.
void compareWithQt(std::string const& bytes)
{
    static int files = 0;
    int const n = files++;
    QString const qtFile = QString::fromStdString(qvfuzz::writeScratchFile("qt-" + std::to_string(n) + ".conf", bytes));
    QString const storeFile
        = QString::fromStdString(qvfuzz::writeScratchFile("store-" + std::to_string(n) + ".conf", bytes));
    std::string byQt;
    std::string byTheStore;
    {
        QSettings const qt(qtFile, QSettings::IniFormat);
        byQt = contentsOf(qt.allKeys(), [&](QString const& key) { return qt.value(key); });
        nimbral::AppSettings const store(storeFile, 10);
        byTheStore = contentsOf(store.allKeys(), [&](QString const& key) { return store.value(key); });
    }
    QFile::remove(qtFile);
    QFile::remove(storeFile);
    if (byTheStore != byQt)
        std::fprintf(stderr, "read by Qt:\n%s\nread by the store:\n%s\n",
            QByteArray::fromStdString(byQt).toPercentEncoding(" \n").constData(),
            QByteArray::fromStdString(byTheStore).toPercentEncoding(" \n").constData());
    QV_FUZZ_CHECK(byTheStore == byQt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const bytes(reinterpret_cast<char const*>(data), size);
    QByteArray const text(bytes.data(), static_cast<int>(bytes.size()));
    ini::SIniRead const first = ini::readText(text);
    // Qt's reader is asked only where it decodes nothing through QDataStream (in no entry, one a later entry of its key
    // replaces included): that is what ends it.
    if (first.undecoded == 0)
        compareWithQt(bytes);

    // The round trip holds for the keys a program can ask for: QSettings takes every key it is given to a form without
    // an empty part, and one that ends in '/' cannot be written in Qt's format either (its escape takes the '='). Nor
    // does Qt's format keep the letter case of a group named "general" other than "General": it writes "[%General]".
    QSettings::SettingsMap addressable;
    for (auto it = first.values.constBegin(); it != first.values.constEnd(); ++it) {
        QString const& key = it.key();
        QString const group = key.section(QLatin1Char('/'), 0, 0);
        bool const recasedGeneral = key.contains(QLatin1Char('/'))
            && group.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0 && group != QLatin1String("General");
        if (!key.isEmpty() && !key.startsWith(QLatin1Char('/')) && !key.endsWith(QLatin1Char('/'))
            && !key.contains(QLatin1String("//")) && !recasedGeneral)
            addressable.insert(key, *it);
    }
    QByteArray const written = ini::writtenText(addressable);
    ini::SIniRead const second = ini::readText(written);
    QByteArray const rewritten = ini::writtenText(second.values);
    if (rewritten != written)
        std::fprintf(stderr, "written:\n%s\nwritten again:\n%s\n", written.toPercentEncoding(" \n").constData(),
            rewritten.toPercentEncoding(" \n").constData());
    QV_FUZZ_CHECK(rewritten == written);
    QV_FUZZ_CHECK(second.values.keys() == addressable.keys());
    for (auto it = addressable.constBegin(); it != addressable.constEnd(); ++it) {
        if (!ini::isUndecoded(*it))
            continue;
        QVariant const again = second.values.value(it.key());
        QV_FUZZ_CHECK(ini::isUndecoded(again));
        QV_FUZZ_CHECK(again.value<ini::SUndecodedValue>().text == it->value<ini::SUndecodedValue>().text);
    }
    return 0;
}
