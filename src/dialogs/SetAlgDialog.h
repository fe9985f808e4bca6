#pragma once

#include "crypto/Alg.h"
#include "dialogs/DialogFrame.h"

#include <QDialog>

class Ui_CSetAlgDialog;
class QListWidgetItem;
class QShowEvent;

namespace thisapp {
class ICryptoAlgProvider;
}

// Lets the user choose the algorithm of the next jobs from the offered list, and whether it becomes the default.
class CSetAlgDialog : public QDialog
{
    Q_OBJECT

public:
    using SAlg = nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg>;

    explicit CSetAlgDialog(QWidget* parent = nullptr);
    ~CSetAlgDialog() override;

    // The setters take effect at the first show; call them before exec().
    void setCryptoAlgProvider(thisapp::ICryptoAlgProvider* provider);
    void setSelectedCryptoAlg(SAlg const& alg);
    void setSelectedCryptoAlgAsDefault(bool asDefault);

    // After OK the choice in the list and the check box; otherwise the values set before.
    SAlg selectedCryptoAlg() const;
    bool selectedCryptoAlgAsDefault() const;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onUiOk();
    void onUiCancel();
    void onUiCurrentAlgChanged(QListWidgetItem* pCurrent, QListWidgetItem* pPrevious);

private:
    Ui_CSetAlgDialog* m_ui;
    thisapp::CFirstShowFlag m_firstShow;
    thisapp::ICryptoAlgProvider* m_provider = nullptr;
    SAlg m_selectedAlg;
    bool m_asDefault = false;
};
