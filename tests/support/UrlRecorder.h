#pragma once

// Stands in for the desktop in widget tests: the addresses the program asks the desktop to open for the given
// schemes are recorded instead of opened, so no browser, mail program or file manager starts. Schemes it does not
// take are left to the offscreen desktop, which opens nothing. A test program that uses it lists this header among
// its sources, for moc.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace widgettest {

class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    explicit UrlRecorder(QStringList schemes)
        : m_schemes(std::move(schemes))
    {
        for (QString const& scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlRecorder() override
    {
        for (QString const& scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    UrlRecorder(UrlRecorder const&) = delete;
    UrlRecorder& operator=(UrlRecorder const&) = delete;

    QList<QUrl> opened;

public slots:
    void open(QUrl const& url) { opened << url; }

private:
    QStringList m_schemes;
};

} // namespace widgettest
