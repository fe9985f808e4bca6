#include "dialogs/KeyboardShortcutInfoDialog.h"

#include "ui_KeyboardShortcutInfoDialog.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QShowEvent>

namespace {

struct SShortcutRow
{
    int keys; // named by the platform's own key names, never translated
    char const* description;
};

// clang-format off
SShortcutRow const kShortcutRows[] = {
    {Qt::Key_F5,             QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Start encryption")},
    {Qt::Key_F6,             QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Start decryption")},
    {Qt::Key_F8,             QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Stop encryption/decryption")},
    {Qt::CTRL | Qt::Key_F8,  QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Clear entered data")},
    {Qt::CTRL | Qt::Key_F9,  QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Open folder with input file")},
    {Qt::CTRL | Qt::Key_F10, QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Open folder with output file")},
    {Qt::CTRL | Qt::Key_O,   QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Add file to encrypt/decrypt")},
    {Qt::CTRL | Qt::Key_N,   QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Add file to encrypt/decrypt")},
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

void CkeyboardShortcutInfoDialog::showEvent(QShowEvent* event)
{
    // The base places the dialog over its parent window.
    QDialog::showEvent(event);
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
        QString const keys = QKeySequence(row.keys).toString(QKeySequence::NativeText);
        html += QStringLiteral("<b>'") + keys.toHtmlEscaped() + QStringLiteral("'</b>");
        html += QStringLiteral(" - ") + tr(row.description) + QStringLiteral("<br/>");
    }
    html += QStringLiteral("</body></html>");
    return html;
}

void CkeyboardShortcutInfoDialog::onUiButtonOkPressed()
{
    accept();
}
