/*
 * Shows the shortcut list as HTML in a text box, built once at the first show from shortcutList
 * for this class; OK closes the dialog.
 */
#include "dialogs/KeyboardShortcutInfoDialog.h"

#include "dialogs/ShortcutList.h"
#include "ui_KeyboardShortcutInfoDialog.h"

#include <QCoreApplication>
#include <QShowEvent>

CkeyboardShortcutInfoDialog::CkeyboardShortcutInfoDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_CkeyboardShortcutInfoDialog)
{
    m_ui->setupUi(this);
    thisapp::setPlainDialogFrame(this, {m_ui->buttonOk});
    connect(m_ui->buttonOk, &QPushButton::clicked, this, &CkeyboardShortcutInfoDialog::onUiButtonOkPressed);
}

CkeyboardShortcutInfoDialog::~CkeyboardShortcutInfoDialog()
{
    delete m_ui;
}

// The base handler is not called: the window manager places the dialog.
void CkeyboardShortcutInfoDialog::showEvent(QShowEvent* /*event*/)
{
    // Later shows return here, so the text is built only once.
    if (!m_firstShow.take())
        return;
    m_ui->textEditDetails->setText(shortcutListHtml());
}

QString CkeyboardShortcutInfoDialog::shortcutListHtml() const
{
    QString html = QStringLiteral("<html><body>");
    html += tr("This is a list of keyboard shortcuts in %1.").arg(QCoreApplication::applicationName());
    html += QStringLiteral("<br/><br/>");
    // The class name is the context handed to shortcutList, along with single key quotes.
    for (thisapp::SShortcut const& shortcut :
        thisapp::shortcutList(staticMetaObject.className(), thisapp::EShortcutKeyQuotes::Single)) {
        // Each shortcut becomes one line: the keys in bold, a dash, then the description.
        html += QStringLiteral("<b>") + shortcut.keys + QStringLiteral("</b>");
        html += QStringLiteral(" - ") + shortcut.description + QStringLiteral("<br/>");
    }
    html += QStringLiteral("</body></html>");
    return html;
}

void CkeyboardShortcutInfoDialog::onUiButtonOkPressed()
{
    accept();
}
