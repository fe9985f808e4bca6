#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// The program's file and folder choosers. Qt's own file dialog writes its "Date Modified" column in the system's
// language whatever the program shows; these dialogs write it as the file details do, in the selected language. A
// desktop's native dialog, where the folder chooser uses one, follows the desktop's language instead.
namespace thisapp {

// The two file choosers are always Qt's own dialog: keys typed blind before one could be read are kept from it, and
// it says when it dropped some.
//
// An existing file to read; empty when the user cancels.
QString chooseFileToOpen(QWidget* parent, QString const& title, QString const& filter);
// A file to write, asking before an existing one is chosen; empty when the user cancels.
QString chooseFileToSave(QWidget* parent, QString const& title, QString const& filter);
// A folder, links in it not resolved; empty when the user cancels.
QString chooseFolder(QWidget* parent, QString const& title, QString const& startFolder);

// The dialog behind the three above, built but not shown: start folder, filter and date column set up. The caller
// sets the file mode and the accept mode.
QFileDialog* newFileDialog(QWidget* parent, QString const& title, QString const& startFolder, QString const& filter);

} // namespace thisapp
