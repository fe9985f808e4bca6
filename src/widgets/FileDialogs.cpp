#include "widgets/FileDialogs.h"

#include "thisapp/FileDetails.h"
#include "widgets/TypingGuard.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPointer>
#include <QUrl>

namespace thisapp {

namespace {

// The file system model's column of modification times.
constexpr int kModifiedColumn = 3;

// Writes the modification times of the file dialog's list in the selected language; every other cell is the file
// system model's own.
class CLocalDatesModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(QModelIndex const& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == kModifiedColumn) {
            if (auto const* files = qobject_cast<QFileSystemModel const*>(sourceModel()))
                return dateText(files->lastModified(mapToSource(index)));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// A file chooser the program draws itself, never a desktop's: only there are the keys of a burst typed before it could
// be read kept from it (CTypingGuard), and the line below its fields tells the user when that happened.
void drawOwnChooser(QFileDialog* dialog)
{
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
        grid->addWidget(CTypingGuard::newNotice(dialog), grid->rowCount(), 0, 1, grid->columnCount());
}

QString chosenPath(QFileDialog* dialog)
{
    // The parent deletes the dialog with itself when it goes while the dialog runs; only one still there is read
    // and deleted here.
    QPointer<QFileDialog> const running(dialog);
    QString path;
    if (dialog->exec() == QDialog::Accepted && !running.isNull())
        path = running->selectedUrls().value(0).toLocalFile();
    delete running.data();
    return path;
}

} // namespace

QFileDialog* newFileDialog(QWidget* parent, QString const& title, QString const& startFolder, QString const& filter)
{
    auto* dialog = new QFileDialog(parent, title, startFolder, filter);
    // Takes effect only where Qt draws the dialog itself; the dialog owns the model.
    dialog->setProxyModel(new CLocalDatesModel(dialog));
    return dialog;
}

QString chooseFileToOpen(QWidget* parent, QString const& title, QString const& filter)
{
    QFileDialog* dialog = newFileDialog(parent, title, QString(), filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    drawOwnChooser(dialog);
    return chosenPath(dialog);
}

QString chooseFileToSave(QWidget* parent, QString const& title, QString const& filter)
{
    QFileDialog* dialog = newFileDialog(parent, title, QString(), filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    drawOwnChooser(dialog);
    return chosenPath(dialog);
}

QString chooseFolder(QWidget* parent, QString const& title, QString const& startFolder)
{
    QFileDialog* dialog = newFileDialog(parent, title, startFolder, QString());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    return chosenPath(dialog);
}

} // namespace thisapp
