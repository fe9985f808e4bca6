#pragma once

#include "crypto/Alg.h"
#include "dialogs/DialogFrame.h"

#include <QDialog>

#include <set>

class Ui_CAlgInfoDialog;
class QListWidgetItem;
class QShowEvent;
class QTimer;

namespace thisapp {
class ICryptoAlgProvider;
}

// Lists the offered algorithms and reports the technical parameters of every selected one; read-only.
class CAlgInfoDialog : public QDialog
{
    Q_OBJECT

public:
    using SAlg = nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg>;
    using AlgSet = std::set<SAlg, nimbral::crypto::SymAlgCmp>;

    // The report follows the last selection change after this delay, so a quick series gives one report.
    static constexpr int kReportDelayMs = 300;

    explicit CAlgInfoDialog(QWidget* parent = nullptr);
    ~CAlgInfoDialog() override;

    void setCryptoAlgProvider(thisapp::ICryptoAlgProvider* provider);
    void printAlgInfo(AlgSet const& algs);
    // The report of printAlgInfo: one block per algorithm in set order, every line ending with CR LF.
    static QString algInfoText(AlgSet const& algs);
    SAlg itemAlg(QListWidgetItem const* item) const;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onUiOk();
    void onUiPrintAlgInfo();
    void onUiItemSelectionChanged();

private:
    void fillList();

    Ui_CAlgInfoDialog* m_ui;
    thisapp::CFirstShowFlag m_firstShow;
    thisapp::ICryptoAlgProvider* m_provider = nullptr;
    AlgSet m_selectedAlgs;
    QTimer* m_timer = nullptr;
};
