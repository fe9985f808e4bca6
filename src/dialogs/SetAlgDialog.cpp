/*
 * Fills the algorithm list from the provider at the first show and marks the stored choice; the
 * label above the list names the current row. OK copies the list's choice and the tick into the
 * members the getters return, and Cancel closes without touching them.
 */
#include "dialogs/SetAlgDialog.h"

#include "ui_SetAlgDialog.h"

#include "tables/OfferedAlgs.h"
#include "thisapp/CryptoAlgProvider.h"
#include "widgets/CryptoAlgItems.h"

#include <QShowEvent>

CSetAlgDialog::CSetAlgDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_CSetAlgDialog)
    , m_selectedAlg(thisapp::kDefaultCryptoAlg)
{
    m_ui->setupUi(this);
    thisapp::setPlainDialogFrame(this, {m_ui->buttonOk, m_ui->buttonCancel});

    connect(m_ui->buttonOk, &QPushButton::clicked, this, &CSetAlgDialog::onUiOk);
    connect(m_ui->buttonCancel, &QPushButton::clicked, this, &CSetAlgDialog::onUiCancel);
    connect(m_ui->listWidgetSelectAlg, &QListWidget::currentItemChanged, this, &CSetAlgDialog::onUiCurrentAlgChanged);
}

CSetAlgDialog::~CSetAlgDialog()
{
    delete m_ui;
}

void CSetAlgDialog::setCryptoAlgProvider(thisapp::ICryptoAlgProvider* provider)
{
    m_provider = provider;
}

void CSetAlgDialog::setSelectedCryptoAlg(SAlg const& alg)
{
    m_selectedAlg = alg;
}

void CSetAlgDialog::setSelectedCryptoAlgAsDefault(bool asDefault)
{
    m_asDefault = asDefault;
}

CSetAlgDialog::SAlg CSetAlgDialog::selectedCryptoAlg() const
{
    return m_selectedAlg;
}

bool CSetAlgDialog::selectedCryptoAlgAsDefault() const
{
    return m_asDefault;
}

// The base handler is not called: the window manager places the dialog.
void CSetAlgDialog::showEvent(QShowEvent* /*event*/)
{
    if (!m_firstShow.take())
        return;

    QListWidget* list = m_ui->listWidgetSelectAlg;
    thisapp::resetCryptoAlgs(m_provider, list);
    // Row 0 becomes current first, so a row is current before the stored choice is applied.
    if (list->count() > 0)
        list->setCurrentRow(0);
    thisapp::setSelectedCryptoAlg(list, m_selectedAlg);
    m_ui->checkBoxAsDefault->setChecked(m_asDefault);
}

void CSetAlgDialog::onUiCurrentAlgChanged(QListWidgetItem* pCurrent, QListWidgetItem* /*pPrevious*/)
{
    // Stays without a name when there is no row, no provider, no algorithm or an empty name.
    QString text = tr("Algorithm:");
    if (pCurrent != nullptr && m_provider != nullptr) {
        SAlg const alg = thisapp::listItemCryptoAlg(pCurrent);
        if (alg.alg != nimbral::crypto::ESymAlg::None) {
            std::string const name = m_provider->cryptoAlgName(alg);
            if (!name.empty())
                text = tr("Algorithm: %1").arg(QString::fromStdString(name));
        }
    }
    m_ui->labelSelectAlg->setText(text);
}

void CSetAlgDialog::onUiOk()
{
    m_selectedAlg = thisapp::selectedCryptoAlg(m_ui->listWidgetSelectAlg);
    m_asDefault = m_ui->checkBoxAsDefault->isChecked();
    accept();
}

void CSetAlgDialog::onUiCancel()
{
    // Closing does not accept, so the getters keep the values set before.
    close();
}
