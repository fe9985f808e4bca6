/*
 * Tests the two file drop targets, a frame and a line edit. Each accepts a drag only when it
 * carries at least one URL, and on a drop it hands all the URLs, with its id, to the receiver set
 * through setFilesDragDropEvent. makeTarget puts either widget behind STarget, so each data-driven
 * case runs once on each. dragEnter and drop build the events by hand and deliver them to the
 * widget, while RecordingReceiver logs every hand-over for the checks.
 */
#include "widgets/DragDropFrame.h"
#include "widgets/FilesDragDropEvent.h"
#include "widgets/LineEditForFile.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QtTest>

#include <memory>

namespace {

class RecordingReceiver : public IFilesDragDropEvent
{
public:
    // Each call is kept with its id and its URLs, so a test can check how many drops arrived and
    // what they carried.
    void onDragDropFiles(int id, QList<QUrl> const& urls) override { calls.append({id, urls}); }

    QList<QPair<int, QList<QUrl>>> calls;
};

enum class ETarget
{
    Frame,
    LineEdit
};

// Both targets behind one face, so every case runs on each.
struct STarget
{
    // The widget is owned here, and setId and setReceiver capture its raw pointer, so they may be
    // called only while widget lives.
    std::unique_ptr<QWidget> widget;
    std::function<void(int)> setId;
    std::function<void(IFilesDragDropEvent*)> setReceiver;
};

STarget makeTarget(ETarget kind)
{
    STarget target;
    if (kind == ETarget::Frame) {
        auto* frame = new CDragDropFrame();
        target.widget.reset(frame);
        target.setId = [frame](int id) { frame->setId(id); };
        target.setReceiver = [frame](IFilesDragDropEvent* r) { frame->setFilesDragDropEvent(r); };
    } else {
        auto* edit = new CLineEditForFile();
        target.widget.reset(edit);
        target.setId = [edit](int id) { edit->setId(id); };
        target.setReceiver = [edit](IFilesDragDropEvent* r) { edit->setFilesDragDropEvent(r); };
    }
    return target;
}

// Sends a drag-enter at (5, 5) carrying data and reports whether the widget accepted it after
// handling it.
bool dragEnter(QWidget* widget, QMimeData const* data)
{
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

void drop(QWidget* widget, QMimeData const* data)
{
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // QApplication routes a drop through the drag manager of a running drag, which a test has not; hand the event
    // to the widget's own dispatch as the window would at the end of a drag.
    static_cast<QObject*>(widget)->event(&event);
}

// Returns a new QMimeData that the caller owns; every test here holds it in a unique_ptr.
QMimeData* urlData(QList<QUrl> const& urls)
{
    auto* data = new QMimeData();
    data->setUrls(urls);
    return data;
}

// One name holds a space, so comparing these with what the receiver got shows that the URLs pass
// unchanged.
const QList<QUrl> kThreeFiles = {QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")),
    QUrl::fromLocalFile(QStringLiteral("/tmp/b c.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/c.enc"))};

} // namespace

// Registers ETarget so that QTest can hold it in a data column.
Q_DECLARE_METATYPE(ETarget)

class DropTargetsTest : public QObject
{
    Q_OBJECT

private slots:
    // These are shared rows: each _data slot below calls this, so its test runs once for the frame
    // and once for the line edit.
    void targets_data()
    {
        QTest::addColumn<ETarget>("kind");
        QTest::newRow("frame") << ETarget::Frame;
        QTest::newRow("line edit") << ETarget::LineEdit;
    }

    void startsWithoutIdAndAcceptsDrops_data() { targets_data(); }
    void startsWithoutIdAndAcceptsDrops()
    {
        QFETCH(ETarget, kind);
        CDragDropFrame frame;
        CLineEditForFile edit;
        // Both widgets are built directly, and the row picks whose starting id and drop acceptance
        // are checked. Setting 2 and 101 afterwards shows that each keeps its own id.
        QCOMPARE(kind == ETarget::Frame ? frame.id() : edit.id(), 0);
        QVERIFY(kind == ETarget::Frame ? frame.acceptDrops() : edit.acceptDrops());
        frame.setId(2);
        edit.setId(101);
        QCOMPARE(frame.id(), 2);
        QCOMPARE(edit.id(), 101);
    }

    void acceptsOnlyDragsWithUrls_data() { targets_data(); }
    void acceptsOnlyDragsWithUrls()
    {
        QFETCH(ETarget, kind);
        STarget target = makeTarget(kind);

        std::unique_ptr<QMimeData> files(urlData(kThreeFiles));
        QVERIFY(dragEnter(target.widget.get(), files.get()));

        std::unique_ptr<QMimeData> web(urlData({QUrl(QStringLiteral("https://example.org/x"))}));
        // A web URL is accepted too: what counts is that the drag carries URLs, not that they name
        // local files.
        QVERIFY(dragEnter(target.widget.get(), web.get()));

        QMimeData text;
        text.setText(QStringLiteral("/tmp/typed.txt"));
        QVERIFY(!dragEnter(target.widget.get(), &text));

        // The uri-list type makes hasUrls true, but the list itself is empty. Refusing it shows
        // that a drag needs at least one URL.
        QMimeData emptyList;
        emptyList.setData(QStringLiteral("text/uri-list"), QByteArray());
        QVERIFY(emptyList.hasUrls());
        QVERIFY(!dragEnter(target.widget.get(), &emptyList));
    }

    void dropHandsAllUrlsWithTheIdToTheReceiver_data() { targets_data(); }
    void dropHandsAllUrlsWithTheIdToTheReceiver()
    {
        QFETCH(ETarget, kind);
        STarget target = makeTarget(kind);
        RecordingReceiver receiver;
        target.setId(2);
        target.setReceiver(&receiver);
        std::unique_ptr<QMimeData> files(urlData(kThreeFiles));
        drop(target.widget.get(), files.get());
        QCOMPARE(receiver.calls.size(), 1);
        QCOMPARE(receiver.calls[0].first, 2);
        QCOMPARE(receiver.calls[0].second, kThreeFiles);
    }

    void dropWithoutUrlsOrReceiverDoesNothing_data() { targets_data(); }
    void dropWithoutUrlsOrReceiverDoesNothing()
    {
        QFETCH(ETarget, kind);
        STarget target = makeTarget(kind);
        RecordingReceiver receiver;
        target.setReceiver(&receiver);
        QMimeData text;
        text.setText(QStringLiteral("plain"));
        drop(target.widget.get(), &text);
        QVERIFY(receiver.calls.isEmpty());

        // With the receiver set to null, the drag is still accepted, yet the drop reaches no one,
        // and the earlier receiver is not called either.
        target.setReceiver(nullptr);
        std::unique_ptr<QMimeData> files(urlData(kThreeFiles));
        QVERIFY(dragEnter(target.widget.get(), files.get()));
        drop(target.widget.get(), files.get());
        QVERIFY(receiver.calls.isEmpty());
    }

    void lineEditKeepsItsTextOnDrop()
    {
        CLineEditForFile edit;
        RecordingReceiver receiver;
        edit.setId(100);
        edit.setFilesDragDropEvent(&receiver);
        edit.setText(QStringLiteral("/old/path"));
        std::unique_ptr<QMimeData> files(urlData(kThreeFiles));
        // The dropped data also carries text, but the line edit's old path must stay as it was.
        files->setText(QStringLiteral("dropped text"));
        drop(&edit, files.get());
        QCOMPARE(edit.text(), QStringLiteral("/old/path"));
        QCOMPARE(receiver.calls.size(), 1);
        QCOMPARE(receiver.calls[0].first, 100);
    }

    void replacedReceiverGetsTheNextDrop()
    {
        CDragDropFrame frame;
        RecordingReceiver first;
        RecordingReceiver second;
        frame.setId(1);
        frame.setFilesDragDropEvent(&first);
        // The second setter call replaces the first receiver rather than adding a second one.
        frame.setFilesDragDropEvent(&second);
        std::unique_ptr<QMimeData> files(urlData(kThreeFiles.mid(0, 1)));
        drop(&frame, files.get());
        QVERIFY(first.calls.isEmpty());
        QCOMPARE(second.calls.size(), 1);
    }
};

QTEST_MAIN(DropTargetsTest)
#include "DropTargetsTest.moc"
