#include "dialogs/KeyboardShortcutInfoDialog.h"

#include "ui_KeyboardShortcutInfoDialog.h"

#include <QCoreApplication>
#include <QShowEvent>

namespace {

struct SShortcutRow
{
    char const* keys; // shown as written, never translated
    char const* description;
};

// clang-format off
SShortcutRow const kShortcutRows[] = {
    {"'F5'", QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Start encryption")},
    {"'F6'", QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Start decryption")},
    {"'F8'", QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Stop encryption/decryption")},
    {"'Ctrl+F8' (Cmd+F8)", QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Clear entered data")},
    {"'Ctrl+F9' (Cmd+F9)", QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Open folder with input file")},
    {"'Ctrl+F10' (Cmd+F10)", QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Open folder with output file")},
    {"'Ctrl+O' (Cmd+O)", QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Add file to encrypt/decrypt")},
    {"'Ctrl+N' (Cmd+N)", QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Add file to encrypt/decrypt")},
};
// clang-format on

} // namespace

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

void CkeyboardShortcutInfoDialog::showEvent(QShowEvent* /*event*/)
{
    if (!m_firstShow.take())
        return;
    m_ui->textEditDetails->setText(shortcutListHtml());
}

QString CkeyboardShortcutInfoDialog::shortcutListHtml() const
{
    QString html = QStringLiteral("<html><body>");
    html += tr("This is a list of keyboard shortcuts in %1.").arg(QCoreApplication::applicationName());
    html += QStringLiteral("<br/><br/>");
    for (SShortcutRow const& row : kShortcutRows) {
        html += QStringLiteral("<b>") + QString::fromLatin1(row.keys) + QStringLiteral("</b>");
        html += QStringLiteral(" - ") + tr(row.description) + QStringLiteral("<br/>");
    }
    html += QStringLiteral("</body></html>");
    return html;
}

void CkeyboardShortcutInfoDialog::onUiButtonOkPressed()
{
    accept();
}
