#pragma once

#include <QSettings>
#include <QString>

#include <cstdint>
#include <string>

namespace nimbral {

// The persistent key-value store of one product: a QSettings in native format bound to
// ~/.config/<maker domain>/[<parent product>/]<product>/<product>.conf, or to a file the caller names.
// The file and its folders are made by QSettings when it first writes; a write that fails shows in status()
// after sync() or at destruction. The file holds the enciphered proxy password, so it is kept private to its
// owner: the first change made through this class creates it owner-only, or tightens the file that exists.
// Only a regular file (or none yet) is read and written. Anything else at the path (a pipe, a folder, a device, a
// link to one) is left alone: the store reads nothing from it, so every value is its default, it writes nothing,
// and a warning under "settings" says why.
class AppSettings : public QSettings
{
public:
    explicit AppSettings(unsigned long productId);
    // The store in the given file instead of the product's own; the file is kept private the same way.
    AppSettings(QString const& fileName, unsigned long productId);
    ~AppSettings() override = default;

    // QSettings' own, after the file has been made private (QSettings keeps the mode of the file it rewrites).
    // Nothing, on a store whose path is left alone.
    void setValue(QString const& key, QVariant const& value);
    void remove(QString const& key);

    std::uint64_t productId() const { return m_productId; }

    // The settings file of a product; "Unknown.conf" in the home folder for an id the product table does not
    // hold; empty when no home folder is known.
    static QString settingsFilePath(unsigned long productId);

    // The product's settings folder; the bare home folder for an id without a name; empty without a home folder.
    // With createDirs, a missing folder chain is created (a failure is not reported; the path is returned anyway).
    static std::string settingsDir(unsigned long parentProductId, unsigned long productId, bool createDirs);

private:
    AppSettings(QString const& fileName, unsigned long productId, bool leftAlone);

    void keepFilePrivate();

    const std::uint64_t m_productId;
    // When set, QSettings was given no file at all (fileName() is empty), which it reads as empty; a change would
    // make it write one, so none is made.
    const bool m_leftAlone;
    bool m_filePrivate = false;
};

} // namespace nimbral
