/*
 * Wraps the tool bar's algorithm combo. The list widget made in the constructor is the combo's
 * model and view; the thisapp helpers fill that list from the provider and read or set the
 * selection through the combo.
 */
#include "widgets/SelectAlgFrame.h"

#include "ui_SelectAlgFrame.h"

#include "widgets/CryptoAlgItems.h"

#include <QListWidget>

CSelectAlgFrame::CSelectAlgFrame(QWidget* parent)
    : QFrame(parent)
    , m_ui(std::make_unique<Ui::CSelectAlgFrame>())
{
    m_ui->setupUi(this);
    m_listWidget = new QListWidget(this);
    // The model is set before the view, so the combo and its pop-up share the list widget's model.
    m_ui->comboBoxSelectAlg->setModel(m_listWidget->model());
    m_ui->comboBoxSelectAlg->setView(m_listWidget);
}

CSelectAlgFrame::~CSelectAlgFrame() = default;

void CSelectAlgFrame::setCryptoAlgProvider(thisapp::ICryptoAlgProvider* provider)
{
    m_provider = provider;
}

void CSelectAlgFrame::resetCryptoAlgs()
{
    // Fills the list from the provider given last, so setCryptoAlgProvider comes first.
    thisapp::resetCryptoAlgs(m_provider, m_listWidget);
}

void CSelectAlgFrame::setSelectedCryptoAlg(thisapp::SAlg alg)
{
    thisapp::setSelectedCryptoAlg(m_ui->comboBoxSelectAlg, alg);
}

thisapp::SAlg CSelectAlgFrame::selectedCryptoAlg() const
{
    return thisapp::selectedCryptoAlg(m_ui->comboBoxSelectAlg);
}

void CSelectAlgFrame::retranslateUi()
{
    m_ui->retranslateUi(this);
}
