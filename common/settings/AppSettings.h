#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QEvent;

namespace nimbral {

// The persistent key-value store of one product: a QSettings in native format bound to
// ~/.config/<maker domain>/[<parent product>/]<product>/<product>.conf, or to a file the caller names.
// The file and its folders are made by QSettings when it first writes; a write that fails shows in status()
// after sync() or at destruction. The file holds the enciphered proxy password, so it is kept private to its
// owner: the first change made through this class creates it owner-only, or tightens the file that exists.
// Only a regular file (or none yet) is read and written. Anything else at the path (a pipe, a folder, a device, a
// link to one) is left alone: the store reads nothing from it, so every value is its default, it writes nothing,
// and a warning under "settings" says why. The same goes for anything but a regular file (or nothing) at the paths of
// the lock that QSettings takes beside the file when it writes ("<file>.lock" and "<file>.lock.rmlock", looked at
// without following a link), which QSettings would wait on for ever.
// A value that Qt cannot load (one that throws while Qt decodes it, such as a list that claims 2^31 entries) counts as
// not set: the reads below answer from the rest of the file, and the first write takes such values out of the file
// (a warning says how many), keeping every other key as it was.
class AppSettings : public QSettings
{
public:
    explicit AppSettings(unsigned long productId);
    // The store in the given file instead of the product's own; the file is kept private the same way.
    AppSettings(QString const& fileName, unsigned long productId);
    // Writes what is pending, as QSettings does at its end (through sync() below).
    ~AppSettings() override;

    // QSettings' own, after the file has been made private (QSettings keeps the mode of the file it rewrites).
    // Nothing, on a store whose path is left alone.
    void setValue(QString const& key, QVariant const& value);
    void remove(QString const& key);

    // QSettings' own, except that a value Qt cannot load counts as not set.
    QVariant value(QString const& key, QVariant const& defaultValue = QVariant()) const;
    bool contains(QString const& key) const;
    QStringList allKeys() const;
    QStringList childKeys() const;
    QStringList childGroups() const;

    // QSettings' own; when the file holds values Qt cannot load, it is written without them. Nothing, on a store
    // whose path is left alone.
    void sync();
    // QSettings' own, or AccessError once a write could not be made because of a value Qt cannot load.
    Status status() const;

    std::uint64_t productId() const { return m_productId; }

    // The settings file of a product; "Unknown.conf" in the home folder for an id the product table does not
    // hold; empty when no home folder is known.
    static QString settingsFilePath(unsigned long productId);

    // The product's settings folder; the bare home folder for an id without a name; empty without a home folder.
    // With createDirs, a missing folder chain is created (a failure is not reported; the path is returned anyway).
    static std::string settingsDir(unsigned long parentProductId, unsigned long productId, bool createDirs);

protected:
    // QSettings also writes pending changes from the event loop: that goes through sync() above as well.
    bool event(QEvent* event) override;

private:
    struct SFallback;

    AppSettings(QString const& fileName, unsigned long productId, bool leftAlone);

    void keepFilePrivate();
    // key as QSettings stores it: under the current group.
    QString fullKey(QString const& key) const;
    // The store as read from the file without the values Qt cannot load, with this object's changes made to it.
    SFallback& fallback() const;
    // list (QSettings::allKeys, childKeys or childGroups) of the file, or, where Qt cannot load a value of it, of the
    // fallback, in the current group.
    QStringList listed(QStringList (QSettings::*list)() const) const;
    // QSettings::sync(); false when Qt could not load a value of the file.
    bool trySync();
    // Rewrites the file without the values Qt cannot load, under QSettings' lock. False when it could not (no lock
    // within a bound, a file that cannot be read or written, a rest that still cannot be loaded); true, without a
    // rewrite, for a file that holds no such value.
    bool dropUnloadableValues();

    const std::uint64_t m_productId;
    // When set, QSettings was given no file at all (fileName() is empty), which it reads as empty; a change would
    // make it write one, so none is made.
    const bool m_leftAlone;
    bool m_filePrivate = false;
    // Changes made through this object, in order, by full key: a value, or none for a removal.
    std::vector<std::pair<QString, std::optional<QVariant>>> m_changes;
    bool m_pending = false;
    bool m_writeFailed = false;
    // Built at the first read that Qt cannot answer.
    mutable std::unique_ptr<SFallback> m_fallback;
};

} // namespace nimbral
