/*
 * Tests withMnemonics, which puts "&" before the first letter or digit of each text that no other
 * text has claimed, with case ignored. Marks a text already carries, even in a later text, are
 * reserved first, and a text with no free letter stays unmarked. addMenuMnemonics applies this to
 * a menu bar's titles and to the actions of each menu, leaves separators alone and keeps existing
 * marks on a second run. A shown window then checks that Alt with the marked letter opens its
 * menu.
 */
#include "widgets/MenuMnemonics.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

// Mnemonics go on the first free letter of each text; what the user reads stays the same.
class MenuMnemonicsTest : public QObject
{
    Q_OBJECT

private slots:
    void texts_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("menu bar") << QStringList{"File", "Encryption", "Tools", "Help"}
                                  << QStringList{"&File", "&Encryption", "&Tools", "&Help"};
        QTest::newRow("taken letter moves on") << QStringList{"Encrypt", "Decrypt", "Stop", "Select algorithm ..."}
                                               << QStringList{"&Encrypt", "&Decrypt", "&Stop", "Se&lect algorithm ..."};
        // In "Add file" the a is taken, so the mark moves to d. "ADD" has only a and d, both
        // taken, so it stays unmarked.
        QTest::newRow("case does not matter")
            << QStringList{"add file", "Add file", "ADD"} << QStringList{"&add file", "A&dd file", "ADD"};
        QTest::newRow("existing mnemonic reserves its letter")
            << QStringList{"Input folder", "&Options"} << QStringList{"&Input folder", "&Options"};
        // &Open, though later in the list, reserves O first, so Options moves on to p.
        QTest::newRow("existing mnemonic later in the list")
            << QStringList{"Options", "&Open"} << QStringList{"O&ptions", "&Open"};
        // "&&" is a literal ampersand, not a mark, so S is still free.
        QTest::newRow("doubled ampersand is plain text") << QStringList{"Save && quit"} << QStringList{"&Save && quit"};
        QTest::newRow("no free letter") << QStringList{"ab", "ba", "ab"} << QStringList{"&ab", "&ba", "ab"};
        // The dots and the space are skipped, and the digit 1 can take the mark.
        QTest::newRow("punctuation skipped") << QStringList{"... 1st"} << QStringList{"... &1st"};
    }

    void texts()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, marked);
        QCOMPARE(thisapp::withMnemonics(texts), marked);
    }

    void menuBarAndItems()
    {
        QMenuBar bar;
        QMenu* file = bar.addMenu("File");
        file->addAction("Add file");
        file->addSeparator();
        file->addAction("Exit");
        bar.addMenu("Help")->addAction("About ...");
        thisapp::addMenuMnemonics(&bar);
        QCOMPARE(file->title(), QString("&File"));
        QCOMPARE(file->actions().at(0)->text(), QString("&Add file"));
        // The separator is left as it is, and the actions on either side of it are marked.
        QVERIFY(file->actions().at(1)->isSeparator());
        QCOMPARE(file->actions().at(2)->text(), QString("&Exit"));
        QCOMPARE(bar.actions().at(1)->text(), QString("&Help"));
        // A second run finds the marks and keeps them.
        thisapp::addMenuMnemonics(&bar);
        QCOMPARE(file->title(), QString("&File"));
    }

    void altLetterOpensTheMenu()
    {
        QMainWindow window;
        QMenu* file = window.menuBar()->addMenu("File");
        file->addAction("Exit");
        window.menuBar()->addMenu("Help")->addAction("About ...");
        thisapp::addMenuMnemonics(window.menuBar());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Alt+F sent to the shown window must open the File menu; QTRY_VERIFY waits for the menu
        // to appear.
        QTest::keyClick(window.windowHandle(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(file->isVisible());
    }
};

QTEST_MAIN(MenuMnemonicsTest)
#include "MenuMnemonicsTest.moc"
